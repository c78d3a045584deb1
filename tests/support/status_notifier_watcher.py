#!/usr/bin/python3
"""StatusNotifierWatcher test double and a client that reads and clicks an item's menu.

serve                       own org.kde.StatusNotifierWatcher, record registered items,
                            print "ready" once the name is ours, run until killed
wait-item [--gone]          wait until an item is registered (or until none is left);
                            print the item ("<bus name><object path>")
item                        print the item's StatusNotifierItem properties as JSON
                            (with several items, --item-id ID picks the one to read or click)
menu                        print the item's top-level menu entries as JSON
wait-menu LABEL...          wait until the top-level labels are exactly these; print the menu
click INDEX                 send the "clicked" event to the top-level entry at INDEX
secondary-activate          call the item's SecondaryActivate, as hosts do on a middle click
scroll DELTA ORIENTATION    call the item's Scroll ("vertical" or "horizontal"), as hosts do
                            when the wheel turns over the icon

Every waiting command listens for the bus signals that announce the change and gives up
after --timeout seconds (exit status 2)."""

import argparse
import json
import sys
import time

from gi.repository import Gio, GLib

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""


def serve():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    items = []
    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)

    def emit(signal, item):
        bus.emit_signal(None, WATCHER_PATH, WATCHER_NAME, signal, GLib.Variant("(s)", (item,)))

    def on_call(conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (service,) = params.unpack()
            item = sender + service if service.startswith("/") else service + "/StatusNotifierItem"
            if item not in items:
                items.append(item)
                print("registered " + item, flush=True)
                emit("StatusNotifierItemRegistered", item)
        invocation.return_value(None)

    def on_get(conn, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def on_owner_changed(conn, sender, path, iface, signal, params):
        name, old, new = params.unpack()
        if new:
            return
        for item in [i for i in items if i.startswith(name + "/")]:
            items.remove(item)
            print("unregistered " + item, flush=True)
            emit("StatusNotifierItemUnregistered", item)

    bus.register_object(WATCHER_PATH, node.interfaces[0], on_call, on_get, None)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, on_owner_changed)
    loop = GLib.MainLoop()

    def acquired(*_):
        print("ready", flush=True)

    def lost(*_):
        print("name lost", flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, WATCHER_NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, acquired, lost)
    loop.run()
    return 1


class Client:
    def __init__(self, timeout, item_id=None):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.item_id = item_id
        self.deadline = time.monotonic() + timeout

    def call(self, name, path, iface, method, args, reply):
        return self.bus.call_sync(name, path, iface, method, args,
                                  GLib.VariantType(reply) if reply else None,
                                  Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def items(self):
        (value,) = self.call(WATCHER_NAME, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", (WATCHER_NAME, "RegisteredStatusNotifierItems")), "(v)")
        return value

    def item(self):
        items = self.items()
        if self.item_id is not None:
            items = [i for i in items if self.property_of(i, "Id") == self.item_id]
        if len(items) != 1:
            raise SystemExit("expected one registered item, found %r" % (items,))
        slash = items[0].index("/")
        return items[0][:slash], items[0][slash:]

    def property_of(self, item, prop):
        slash = item.index("/")
        (value,) = self.call(item[:slash], item[slash:], "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", prop)), "(v)")
        return value

    def item_property(self, prop):
        name, path = self.item()
        (value,) = self.call(name, path, "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", prop)), "(v)")
        return value

    def menu(self):
        name, _ = self.item()
        menu_path = self.item_property("Menu")
        _, layout = self.call(name, menu_path, "com.canonical.dbusmenu", "GetLayout",
                              GLib.Variant("(iias)", (0, 1, [])), "(u(ia{sv}av))")
        entries = []
        for child in layout[2]:
            item_id, props, _ = child
            entries.append({"id": item_id, "label": props.get("label", ""),
                            "enabled": props.get("enabled", True), "visible": props.get("visible", True),
                            "type": props.get("type", "standard")})
        return name, menu_path, entries

    def wait(self, ready, signals):
        """Re-checks `ready` whenever one of the (interface, member) signals arrives."""
        loop = GLib.MainLoop()
        subscriptions = [self.bus.signal_subscribe(None, iface, member, None, None, Gio.DBusSignalFlags.NONE,
                                                   lambda *a: loop.quit())
                         for iface, member in signals]
        try:
            while True:
                result = ready()
                if result is not None:
                    return result
                remaining = self.deadline - time.monotonic()
                if remaining <= 0:
                    return None
                fired = []

                def expire():
                    fired.append(True)
                    loop.quit()
                    return False
                timer = GLib.timeout_add(int(remaining * 1000) + 1, expire)
                loop.run()
                if not fired:
                    GLib.source_remove(timer)
        finally:
            for s in subscriptions:
                self.bus.signal_unsubscribe(s)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command")
    parser.add_argument("args", nargs="*")
    parser.add_argument("--gone", action="store_true")
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("--item-id", help="with several items, the one whose Id property is this")
    opts = parser.parse_args()
    if opts.command == "serve":
        return serve()
    client = Client(opts.timeout, opts.item_id)
    watcher_signals = [(WATCHER_NAME, "StatusNotifierItemRegistered"), (WATCHER_NAME, "StatusNotifierItemUnregistered")]
    if opts.command == "wait-item":
        def ready():
            items = client.items()
            if opts.item_id is not None:
                items = [i for i in items if client.property_of(i, "Id") == opts.item_id]
            if opts.gone:
                return "" if not items else None
            return items[0] if items else None
        found = client.wait(ready, watcher_signals)
        if found is None:
            print("timed out; items: %r" % (client.items(),), file=sys.stderr)
            return 2
        print(found)
        return 0
    if opts.command == "item":
        props = {p: client.item_property(p) for p in ("Id", "Category", "Status", "IconName", "IconThemePath",
                                                      "Title", "IconAccessibleDesc", "Menu")}
        print(json.dumps(props, ensure_ascii=False))
        return 0
    if opts.command == "menu":
        print(json.dumps(client.menu()[2], ensure_ascii=False))
        return 0
    if opts.command == "wait-menu":
        wanted = opts.args
        last = []

        def ready():
            entries = client.menu()[2]
            last[:] = entries
            labels = [e["label"] for e in entries if e["visible"]]
            return entries if labels == wanted else None
        found = client.wait(ready, watcher_signals + [("com.canonical.dbusmenu", "LayoutUpdated"),
                                                      ("com.canonical.dbusmenu", "ItemsPropertiesUpdated")])
        if found is None:
            print("timed out; menu: %s" % json.dumps(last, ensure_ascii=False), file=sys.stderr)
            return 2
        print(json.dumps(found, ensure_ascii=False))
        return 0
    if opts.command == "click":
        name, menu_path, entries = client.menu()
        entry = entries[int(opts.args[0])]
        client.call(name, menu_path, "com.canonical.dbusmenu", "Event",
                    GLib.Variant("(isvu)", (entry["id"], "clicked", GLib.Variant("s", ""), int(time.time()))), None)
        return 0
    if opts.command == "secondary-activate":
        name, path = client.item()
        client.call(name, path, "org.kde.StatusNotifierItem", "SecondaryActivate", GLib.Variant("(ii)", (0, 0)), None)
        return 0
    if opts.command == "scroll":
        name, path = client.item()
        delta, orientation = opts.args
        client.call(name, path, "org.kde.StatusNotifierItem", "Scroll", GLib.Variant("(is)", (int(delta), orientation)),
                    None)
        return 0
    parser.error("unknown command " + opts.command)


if __name__ == "__main__":
    sys.exit(main())

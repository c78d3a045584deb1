// Minimal page logic: shows the product name and the windows that list_windows reports.
"use strict";

const status = document.getElementById("status");
const list = document.getElementById("windows");

function showWindows(windows) {
  list.replaceChildren(
    ...windows.map((w) => {
      const item = document.createElement("li");
      item.textContent = `${w.title} (${w.id})`;
      return item;
    }),
  );
  status.textContent = `${windows.length} window(s)`;
  status.dataset.state = "ok";
}

function showError(error) {
  status.textContent = String(error);
  status.dataset.state = "error";
}

async function main() {
  if (!window.pavrin) {
    showError("window.pavrin is missing");
    return;
  }
  try {
    document.getElementById("product").textContent = await window.pavrin.invoke("app.name");
  } catch (error) {
    showError(error);
  }
  try {
    showWindows(await window.pavrin.invoke("list_windows"));
  } catch (error) {
    showError(error);
  }
}

main();

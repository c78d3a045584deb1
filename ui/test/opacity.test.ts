// The opacity slider's sending (one call in flight, latest value wins) and its confirmation rule.
import { describe, expect, it } from 'vitest';
import { needsConfirmation, opacityFromInput } from '../src/opacity-policy';
import { OpacitySender } from '../src/opacity-sender';
import { errorText } from '../src/api';

function harness() {
  const calls: Array<{ value: number; resolve: () => void; reject: (t: string) => void }> = [];
  const applied: number[] = [];
  const failed: Array<[string, number]> = [];
  const sender = new OpacitySender(
    (value) =>
      new Promise<void>((resolve, reject) => {
        calls.push({ value, resolve, reject });
      }),
    { applied: (v) => applied.push(v), failed: (t, v) => failed.push([t, v]) },
    errorText,
  );
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return { calls, applied, failed, sender, settle };
}

describe('OpacitySender', () => {
  it('keeps one call in flight and sends only the latest value when it returns', async () => {
    const h = harness();
    h.sender.send(90);
    h.sender.send(80);
    h.sender.send(70);
    h.sender.send(60);
    expect(h.calls.map((c) => c.value)).toEqual([90]);
    expect(h.sender.busy).toBe(true);
    h.calls[0].resolve();
    await h.settle();
    expect(h.calls.map((c) => c.value)).toEqual([90, 60]);
    h.sender.send(50);
    h.calls[1].resolve();
    await h.settle();
    expect(h.calls.map((c) => c.value)).toEqual([90, 60, 50]);
    h.calls[2].resolve();
    await h.settle();
    expect(h.applied).toEqual([90, 60, 50]);
    expect(h.sender.busy).toBe(false);
  });

  it('sends at once again after going idle', async () => {
    const h = harness();
    h.sender.send(40);
    h.calls[0].resolve();
    await h.settle();
    h.sender.send(30);
    expect(h.calls.map((c) => c.value)).toEqual([40, 30]);
  });

  it('reports a failure with the native text and still sends the waiting value', async () => {
    const h = harness();
    h.sender.send(50);
    h.sender.send(45);
    h.calls[0].reject('设置窗口透明度失败：X11 请求失败');
    await h.settle();
    expect(h.failed).toEqual([['设置窗口透明度失败：X11 请求失败', 50]]);
    expect(h.calls.map((c) => c.value)).toEqual([50, 45]);
  });
});

describe('opacity policy', () => {
  it.each([
    [0, true],
    [9, true],
    [10, false],
    [100, false],
  ])('%i needs confirmation: %s', (value, expected) => {
    expect(needsConfirmation(value)).toBe(expected);
  });

  it.each([
    ['55', 55],
    ['54.6', 55],
    ['-3', 0],
    ['140', 100],
    ['', 0],
    ['abc', 100],
  ])('slider input %j is %i', (raw, value) => {
    expect(opacityFromInput(raw)).toBe(value);
  });
});

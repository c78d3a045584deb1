// Checks that a value has the shape its type says, for the answers that come from the native side.

/** Whether a value is a T; the type follows from a passing check. */
export type Check<T> = (value: unknown) => value is T;

export const isString: Check<string> = (value): value is string => typeof value === 'string';
export const isBoolean: Check<boolean> = (value): value is boolean => typeof value === 'boolean';
export const isNumber: Check<number> = (value): value is number => typeof value === 'number';
export const isInteger: Check<number> = (value): value is number => Number.isInteger(value);
/** What a command answers that only reports success: JSON null (undefined from a stand-in), a
 * value that means nothing. */
export const isNothing: Check<void> = (value): value is void => value === null || value === undefined;

export function nullable<T>(check: Check<T>): Check<T | null> {
  return (value): value is T | null => value === null || check(value);
}

export function oneOf<T extends string>(...texts: T[]): Check<T> {
  return (value): value is T => texts.includes(value as T);
}

export function arrayOf<T>(check: Check<T>): Check<T[]> {
  return (value): value is T[] => Array.isArray(value) && value.every((item) => check(item));
}

/** An object with every key of T, each passing its check; keys beyond them are let through. */
export function record<T>(fields: { [K in keyof T]-?: Check<T[K]> }): Check<T> {
  return (value): value is T =>
    typeof value === 'object' &&
    value !== null &&
    !Array.isArray(value) &&
    Object.entries(fields).every(([key, check]) => (check as Check<unknown>)((value as Record<string, unknown>)[key]));
}

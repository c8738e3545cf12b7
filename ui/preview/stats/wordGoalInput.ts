/**
 * The goal a person typed: the base-10 whole number at the start of `input` (leading white space
 * and a sign allowed, anything after the digits ignored), or null when it does not start with one.
 * 0 and negative numbers come back as they are; they remove a goal.
 */
export function parseWordGoal(input: string): number | null {
  const value = Number.parseInt(input, 10);
  return Number.isNaN(value) ? null : value;
}

/** A stored goal that can be shown: a positive finite number; anything else counts as no goal. */
export function usableGoal(goal: unknown): number | null {
  return typeof goal === "number" && Number.isFinite(goal) && goal > 0 ? goal : null;
}

import { Component, type ReactNode } from "react";

/** Inputs of {@link RenderGuard}. */
export interface RenderGuardProps {
  /** What is shown while rendering works. */
  children: ReactNode;
  /** Shown in place of `children` once rendering them threw. */
  fallback: ReactNode;
  /** Any value; when it changes, rendering `children` is tried again (a new text, another document). */
  retryKey?: unknown;
}

interface RenderGuardState {
  failed: boolean;
  /** The `retryKey` the state belongs to. */
  key: unknown;
}

/**
 * Keeps a failure while rendering one part of the window (a document too deep for the rendering
 * chain, say) inside that part: it shows `fallback` instead, and the rest of the window goes on.
 */
export class RenderGuard extends Component<RenderGuardProps, RenderGuardState> {
  constructor(props: RenderGuardProps) {
    super(props);
    this.state = { failed: false, key: props.retryKey };
  }

  static getDerivedStateFromProps(props: RenderGuardProps, state: RenderGuardState): Partial<RenderGuardState> | null {
    // A failure is remembered for the input it happened with; new input is tried afresh.
    return props.retryKey === state.key ? null : { failed: false, key: props.retryKey };
  }

  static getDerivedStateFromError(): Partial<RenderGuardState> {
    return { failed: true };
  }

  override render(): ReactNode {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}

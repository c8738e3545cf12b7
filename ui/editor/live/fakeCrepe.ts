// A stand-in for the rich-text editor library in tests: the real one needs a layout engine that
// the test environment does not have. It records how it was built and lets a test finish or
// fail the building step and play the editor's Markdown notifications.

type MarkdownListener = (ctx: unknown, markdown: string, previous: string) => void;
type ConfigureStep = (ctx: FakeCtx) => void;

/** The part of the editor context the live editor touches: slices addressed by name. */
export class FakeCtx {
  readonly slices = new Map<string, unknown>();

  update<T>(name: string, change: (previous: T) => T): void {
    this.slices.set(name, change(this.slices.get(name) as T));
  }

  set<T>(name: string, value: T): void {
    this.slices.set(name, value);
  }
}

/** One editor the code under test made. */
export class FakeCrepe {
  /** Every editor made since the last `resetFakeCrepes`, oldest first. */
  static made: FakeCrepe[] = [];

  readonly config: { root: HTMLElement; defaultValue: string; features?: unknown; featureConfigs?: Record<string, unknown> };
  readonly configureSteps: ConfigureStep[] = [];
  readonly listeners: MarkdownListener[] = [];
  /** The editor's own writing of its document. */
  markdown: string;
  destroyCount = 0;
  private settle!: { resolve: () => void; reject: (error: Error) => void };
  private building: Promise<void>;
  private built = false;

  constructor(config: FakeCrepe["config"]) {
    this.config = config;
    this.markdown = config.defaultValue;
    this.building = new Promise<void>((resolve, reject) => {
      this.settle = { resolve, reject };
    });
    FakeCrepe.made.push(this);
  }

  readonly editor = {
    config: (step: ConfigureStep) => {
      this.configureSteps.push(step);
      return this.editor;
    },
  };

  /** The context the configuration steps ran on when building started. */
  ctx: FakeCtx | null = null;

  create(): Promise<void> {
    this.ctx = this.configure({ editorViewOptions: {}, uploadConfig: { uploader: async () => [] } });
    return this.building;
  }

  async destroy(): Promise<void> {
    if (!this.built) throw new Error("destroyed before it was built");
    this.destroyCount++;
  }

  getMarkdown(): string {
    return this.markdown;
  }

  on(register: (api: { markdownUpdated(listener: MarkdownListener): void }) => void): this {
    register({ markdownUpdated: (listener) => this.listeners.push(listener) });
    return this;
  }

  /** Ends the building step successfully (the test wraps it in act). */
  async finishBuilding(): Promise<void> {
    this.built = true;
    this.settle.resolve();
    await this.building;
  }

  /** Ends the building step with a failure. */
  async failBuilding(): Promise<void> {
    this.settle.reject(new Error("no layout"));
    await this.building.catch(() => undefined);
  }

  /** A change made in the editor, as the editor reports it after its pause. */
  edit(markdown: string): void {
    const previous = this.markdown;
    // A person's edit goes through the view first, as in the real editor.
    this.dispatch(markdown, undefined);
    for (const listener of this.listeners) listener({}, markdown, previous);
  }

  /** A change made in the editor that it has not reported yet. */
  editQuietly(markdown: string): void {
    this.dispatch(markdown, undefined);
  }

  /** A rewrite the editor makes of its own document, outside the undo history; never reported. */
  rewriteItself(markdown: string): void {
    this.dispatch(markdown, false);
  }

  // Applies a document change through the view's transaction hook, as the real view does.
  private dispatch(markdown: string, addToHistory: boolean | undefined): void {
    const options = this.ctx?.slices.get("editorViewOptions") as {
      dispatchTransaction?: (this: unknown, tr: unknown) => void;
    };
    const view = {
      state: { apply: () => markdown },
      updateState: (next: string) => {
        this.markdown = next;
      },
    };
    const tr = { docChanged: true, getMeta: (key: string) => (key === "addToHistory" ? addToHistory : undefined) };
    if (options.dispatchTransaction) options.dispatchTransaction.call(view, tr);
    else view.updateState(markdown);
  }

  /** Runs the configuration steps the code under test added, on a context holding `slices`. */
  configure(slices: Record<string, unknown>): FakeCtx {
    const ctx = new FakeCtx();
    for (const [name, value] of Object.entries(slices)) ctx.slices.set(name, value);
    for (const step of this.configureSteps) step(ctx);
    return ctx;
  }
}

/** Forgets the editors made so far. */
export function resetFakeCrepes(): void {
  FakeCrepe.made = [];
}

/** The module the live editor imports the library from, built on {@link FakeCrepe}. */
export const fakeCrepeModule = {
  Crepe: FakeCrepe,
  CrepeFeature: { ImageBlock: "image-block", CodeMirror: "code-mirror" },
};

/** The code-block module of the library: the theme setter writes the slice it names. */
export const fakeCodeMirrorModule = {
  setCodeMirrorTheme: (theme: unknown) => (ctx: FakeCtx) => ctx.set("CodeMirrorThemeCtx", theme),
};

import { invoke } from "./host";

/** A loaded store file of the host's key-value store service. */
export interface KeyValueStore {
  /** Resolves with the value under `key`, or null when the key has no value. */
  get<T = unknown>(key: string): Promise<T | null>;
  /** Sets `key` to `value` in memory; `save` writes it to the file. */
  set(key: string, value: unknown): Promise<void>;
  has(key: string): Promise<boolean>;
  /** Removes `key`; resolves with whether it was present. */
  delete(key: string): Promise<boolean>;
  /** Removes every key. */
  clear(): Promise<void>;
  /** Returns to the store's default values. */
  reset(): Promise<void>;
  keys(): Promise<string[]>;
  values<T = unknown>(): Promise<T[]>;
  entries<T = unknown>(): Promise<[string, T][]>;
  length(): Promise<number>;
  /** Discards the in-memory state and reads the file again. */
  reload(): Promise<void>;
  /** Writes the in-memory state to the file. */
  save(): Promise<void>;
}

/** Options of `loadStore`. */
export interface LoadStoreOptions {
  /** false: only `save` writes the file; true or a delay in ms: the host writes after changes. */
  autoSave: boolean | number;
}

/**
 * Loads the store file `path` (relative to the application's per-user data folder) and resolves
 * with a handle to it. Rejects when the file cannot be loaded, for example when it is not JSON.
 */
export async function loadStore(path: string, options: LoadStoreOptions): Promise<KeyValueStore> {
  const rid = await invoke<number>("store.load", { path, autoSave: options.autoSave });
  const call = <T>(operation: string, args: Record<string, unknown> = {}) =>
    invoke<T>(`store.${operation}`, { rid, ...args });
  const done = async (operation: string, args?: Record<string, unknown>) => {
    await call<unknown>(operation, args);
  };

  return {
    get: async <T>(key: string) => (await call<T | null | undefined>("get", { key })) ?? null,
    set: (key, value) => done("set", { key, value }),
    has: (key) => call<boolean>("has", { key }),
    delete: (key) => call<boolean>("delete", { key }),
    clear: () => done("clear"),
    reset: () => done("reset"),
    keys: () => call<string[]>("keys"),
    values: <T>() => call<T[]>("values"),
    entries: <T>() => call<[string, T][]>("entries"),
    length: () => call<number>("length"),
    reload: () => done("reload"),
    save: () => done("save"),
  };
}

import { useEffect, useState } from "react";
import { isHosted } from "../../bridge/host";
import { Button, Icon, Modal } from "../../components";
import { text } from "../../text/catalogue";
import { checkForUpdates, type UpdateServices, type UpdateState } from "./updateFlow";
import styles from "./AboutDialog.module.css";

/** The project's repository, linked from the dialog; a setting of the build like the update source. */
export const REPOSITORY_URL = "https://github.com/tindra-markdown/tindra-markdown";

/** Inputs of {@link AboutDialog}. */
export interface AboutDialogProps {
  open: boolean;
  onClose: () => void;
}

// The update and restart calls are loaded on first use only.
async function loadUpdateServices(): Promise<UpdateServices> {
  const [updates, app] = await Promise.all([import("../../bridge/updates"), import("../../bridge/app")]);
  return { checkUpdate: updates.checkUpdate, downloadAndInstall: updates.downloadAndInstall, restartApp: app.restartApp };
}

async function readVersion(): Promise<string> {
  if (!isHosted()) return "dev";
  try {
    const { appVersion } = await import("../../bridge/app");
    return (await appVersion()) || "unknown";
  } catch {
    return "unknown";
  }
}

function openRepository(): void {
  if (isHosted()) {
    void import("../../bridge/opener").then(({ openWithSystem }) => openWithSystem(REPOSITORY_URL)).catch(() => {});
  } else {
    window.open(REPOSITORY_URL, "_blank", "noopener");
  }
}

/**
 * Names the product and its version, credits its building blocks, links to the repository, and
 * is the one place where the user checks for, downloads and installs an update. Every opening
 * starts with a fresh version and the check button.
 */
export function AboutDialog({ open, onClose }: AboutDialogProps) {
  const [version, setVersion] = useState("");
  const [update, setUpdate] = useState<UpdateState>({ kind: "idle" });

  useEffect(() => {
    if (!open) return;
    let current = true;
    setVersion("");
    setUpdate({ kind: "idle" });
    void readVersion().then((value) => {
      if (current) setVersion(value);
    });
    return () => {
      current = false;
    };
  }, [open]);

  return (
    <Modal
      open={open}
      title={text.about.title}
      onClose={onClose}
      maxWidth={460}
      footer={
        <Button variant="primary" onClick={onClose}>
          {text.about.close}
        </Button>
      }
    >
      <div className={styles.hero}>
        <div className={styles.logo} aria-hidden="true">
          <Icon name="markdown" size={30} />
        </div>
        <div>
          <h3 className={styles.name}>{text.app.title}</h3>
          <p className={styles.tagline}>{text.about.tagline}</p>
        </div>
      </div>
      <dl className={styles.facts}>
        <dt>{text.about.version}</dt>
        <dd data-testid="about-version">{version || "…"}</dd>
      </dl>
      <p className={styles.credit}>{text.about.builtWith}</p>
      <button type="button" className={styles.repository} onClick={openRepository}>
        <Icon name="link" size={14} />
        <span>{REPOSITORY_URL.replace(/^[a-z]+:\/\//i, "")}</span>
      </button>
      <section className={styles.update} aria-live="polite" data-update-state={update.kind}>
        <UpdateSection state={update} onCheck={() => void checkForUpdates(loadUpdateServices, setUpdate)} />
      </section>
    </Modal>
  );
}

function UpdateSection({ state, onCheck }: { state: UpdateState; onCheck: () => void }) {
  switch (state.kind) {
    case "idle":
      return (
        <Button leadingIcon="refresh" onClick={onCheck} disabled={!isHosted()}>
          {text.about.checkUpdates}
        </Button>
      );
    case "checking":
      return <p className={styles.status}>{text.about.checking}</p>;
    case "upToDate":
      return (
        <p className={`${styles.status} ${styles.success}`}>
          <Icon name="circle" size={10} filled />
          <span>{text.about.upToDate}</span>
        </p>
      );
    case "available":
      return (
        <div className={styles.available}>
          <p className={styles.status}>{text.about.updateAvailable(state.version)}</p>
          {state.notes && <p className={styles.notes}>{state.notes}</p>}
          <Button variant="primary" leadingIcon="download" onClick={() => void state.install()}>
            {text.about.downloadInstall}
          </Button>
        </div>
      );
    case "downloading":
      return <p className={styles.status}>{text.about.downloading(state.percent)}</p>;
    case "installing":
      return <p className={styles.status}>{text.about.installing}</p>;
    case "error":
      return <p className={`${styles.status} ${styles.error}`}>{text.about.updateError}</p>;
  }
}

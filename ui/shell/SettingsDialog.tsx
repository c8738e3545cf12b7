import { useId, type ReactNode } from "react";
import { Button, Modal, SegmentedControl } from "../components";
import {
  MAX_EDITOR_FONT_SIZE,
  MIN_EDITOR_FONT_SIZE,
  useSettingsStore,
} from "../stores/settingsStore";
import { text } from "../text/catalogue";
import { fileNameOf } from "../workspace/paths";
import { chooseTemplatesFolder } from "../workspace/templates/createFromTemplate";
import { PREVIEW_WIDTH_CHOICES, THEME_CHOICES, autosaveDelayLabel, autosaveDelayOptions } from "./settingsChoices";
import { Switch } from "./Switch";
import styles from "./SettingsDialog.module.css";

/** Inputs of {@link SettingsDialog}. */
export interface SettingsDialogProps {
  open: boolean;
  onClose: () => void;
}

/**
 * The settings dialog. It keeps nothing of its own: every control shows one field of the
 * settings store and writes each change straight through the store's action, which saves the
 * store file, so there is nothing to apply or cancel.
 */
export function SettingsDialog({ open, onClose }: SettingsDialogProps) {
  return (
    <Modal
      open={open}
      title={text.settings.title}
      onClose={onClose}
      maxWidth={480}
      footer={
        <Button variant="primary" onClick={onClose}>
          {text.settings.close}
        </Button>
      }
    >
      <AppearanceSection />
      <EditorSection />
    </Modal>
  );
}

function AppearanceSection() {
  const theme = useSettingsStore((state) => state.theme);
  const previewWidth = useSettingsStore((state) => state.previewWidth);
  const { setTheme, setPreviewWidth } = useSettingsStore.getState();
  return (
    <Section title={text.settings.appearance}>
      <Row label={text.settings.theme}>
        <SegmentedControl size="sm" label={text.settings.theme} options={THEME_CHOICES} value={theme} onChange={setTheme} />
      </Row>
      <Row label={text.settings.previewWidth}>
        <SegmentedControl
          size="sm"
          label={text.settings.previewWidth}
          options={PREVIEW_WIDTH_CHOICES}
          value={previewWidth}
          onChange={setPreviewWidth}
        />
      </Row>
    </Section>
  );
}

function EditorSection() {
  const autosaveEnabled = useSettingsStore((state) => state.autosaveEnabled);
  const autosaveDelayMs = useSettingsStore((state) => state.autosaveDelayMs);
  const editorFontSize = useSettingsStore((state) => state.editorFontSize);
  const spellCheck = useSettingsStore((state) => state.spellCheck);
  const focusMode = useSettingsStore((state) => state.focusMode);
  const store = useSettingsStore.getState();
  const delayId = useId();
  const fontSizeId = useId();

  return (
    <Section title={text.settings.editor} separated>
      <SwitchRow
        label={text.settings.autosave}
        description={text.settings.autosaveDescription}
        checked={autosaveEnabled}
        onChange={store.setAutosaveEnabled}
      />
      <Row label={text.settings.autosaveInterval} labelFor={delayId} dimmed={!autosaveEnabled}>
        <select
          id={delayId}
          className={styles.select}
          value={autosaveDelayMs}
          disabled={!autosaveEnabled}
          onChange={(event) => store.setAutosaveDelayMs(Number(event.target.value))}
        >
          {autosaveDelayOptions(autosaveDelayMs).map((ms) => (
            <option key={ms} value={ms}>
              {autosaveDelayLabel(ms)}
            </option>
          ))}
        </select>
      </Row>
      <Row label={text.settings.fontSize} labelFor={fontSizeId}>
        <input
          id={fontSizeId}
          type="range"
          className={styles.slider}
          min={MIN_EDITOR_FONT_SIZE}
          max={MAX_EDITOR_FONT_SIZE}
          step={1}
          value={editorFontSize}
          onChange={(event) => store.setEditorFontSize(Number(event.target.value))}
        />
        <span className={styles.sliderValue}>{`${editorFontSize}px`}</span>
      </Row>
      <SwitchRow
        label={text.settings.spellCheck}
        description={text.settings.spellCheckDescription}
        checked={spellCheck}
        onChange={store.setSpellCheck}
      />
      <SwitchRow
        label={text.focus.label}
        description={text.focus.description}
        checked={focusMode}
        onChange={store.setFocusMode}
      />
      <TemplatesFolderRow />
    </Section>
  );
}

function TemplatesFolderRow() {
  const templatesFolder = useSettingsStore((state) => state.templatesFolder);
  const setTemplatesFolder = useSettingsStore.getState().setTemplatesFolder;
  return (
    <Row
      label={text.templates.custom}
      description={templatesFolder === null ? text.templates.noCustom : fileNameOf(templatesFolder)}
    >
      {templatesFolder !== null && (
        <button type="button" className={styles.clear} onClick={() => setTemplatesFolder(null)}>
          {text.wordGoal.clear}
        </button>
      )}
      <Button size="sm" leadingIcon="folder-open" onClick={() => void chooseTemplatesFolder()}>
        {text.templates.chooseFolder}
      </Button>
    </Row>
  );
}

function Section({ title, separated = false, children }: { title: string; separated?: boolean; children: ReactNode }) {
  const headingId = useId();
  return (
    <section aria-labelledby={headingId} className={separated ? `${styles.section} ${styles.separated}` : styles.section}>
      <h3 id={headingId} className={styles.sectionTitle}>
        {title}
      </h3>
      {children}
    </section>
  );
}

interface RowProps {
  label: string;
  description?: string;
  /** The id of the control the label names, for controls that take a label element. */
  labelFor?: string;
  dimmed?: boolean;
  children: ReactNode;
}

function Row({ label, description, labelFor, dimmed = false, children }: RowProps) {
  return (
    <div className={dimmed ? `${styles.row} ${styles.dimmed}` : styles.row}>
      <div className={styles.text}>
        {labelFor ? (
          <label htmlFor={labelFor} className={styles.label}>
            {label}
          </label>
        ) : (
          <span className={styles.label}>{label}</span>
        )}
        {description !== undefined && <span className={styles.description}>{description}</span>}
      </div>
      <div className={styles.control}>{children}</div>
    </div>
  );
}

interface SwitchRowProps {
  label: string;
  description: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}

function SwitchRow({ label, description, checked, onChange }: SwitchRowProps) {
  const descriptionId = useId();
  return (
    <div className={styles.row}>
      <div className={styles.text}>
        <span className={styles.label}>{label}</span>
        <span id={descriptionId} className={styles.description}>
          {description}
        </span>
      </div>
      <div className={styles.control}>
        <Switch label={label} describedBy={descriptionId} checked={checked} onChange={onChange} />
      </div>
    </div>
  );
}

import type { ReactNode } from "react";
import { Button, Icon, Modal, type IconName } from "../../components";
import { useSettingsStore } from "../../stores/settingsStore";
import { text } from "../../text/catalogue";
import { BUILT_IN_TEMPLATES } from "./builtInTemplates";
import { chooseTemplatesFolder, createFromBuiltIn, createFromCustom } from "./createFromTemplate";
import { useCustomTemplates, type CustomTemplate } from "./customTemplates";
import styles from "./TemplateChooser.module.css";

/** Inputs of {@link TemplateChooser}. */
export interface TemplateChooserProps {
  open: boolean;
  onClose: () => void;
}

/**
 * The dialog that makes a new document from a template: the built-in templates, then the files
 * of the user's templates folder with a button to choose that folder. Choosing a card makes the
 * document and closes the dialog; a custom template that cannot be read leaves it open.
 */
export function TemplateChooser({ open, onClose }: TemplateChooserProps) {
  const folder = useSettingsStore((state) => state.templatesFolder);
  const custom = useCustomTemplates(open, folder);

  const chooseCustom = async (template: CustomTemplate) => {
    if ((await createFromCustom(template)) !== null) onClose();
  };

  return (
    <Modal open={open} title={text.templates.title} onClose={onClose} maxWidth={560}>
      <h3 className={styles.groupTitle}>{text.templates.builtIn}</h3>
      <div className={styles.grid} data-testid="built-in-templates">
        {BUILT_IN_TEMPLATES.map((template) => (
          <TemplateCard
            key={template.id}
            icon={template.icon}
            name={template.name}
            onChoose={() => {
              createFromBuiltIn(template);
              onClose();
            }}
          >
            <span className={styles.description}>{template.description}</span>
          </TemplateCard>
        ))}
      </div>

      <div className={styles.customHeader}>
        <h3 className={styles.groupTitle}>{text.templates.custom}</h3>
        <Button size="sm" leadingIcon="folder-open" onClick={() => void chooseTemplatesFolder()}>
          {text.templates.chooseFolder}
        </Button>
      </div>
      {folder === null ? (
        <p className={styles.hint}>{text.templates.noCustom}</p>
      ) : custom.length === 0 ? (
        <p className={styles.hint}>{text.templates.noneFound}</p>
      ) : (
        <div className={styles.grid} data-testid="custom-templates">
          {custom.map((template) => (
            <TemplateCard
              key={template.path}
              icon="markdown"
              name={template.name}
              tooltip={template.path}
              onChoose={() => void chooseCustom(template)}
            />
          ))}
        </div>
      )}
    </Modal>
  );
}

interface TemplateCardProps {
  icon: IconName;
  name: string;
  tooltip?: string;
  onChoose: () => void;
  children?: ReactNode;
}

function TemplateCard({ icon, name, tooltip, onChoose, children }: TemplateCardProps) {
  return (
    <button type="button" className={styles.card} title={tooltip} onClick={onChoose}>
      <span className={styles.iconBox}>
        <Icon name={icon} size={18} />
      </span>
      <span className={styles.name}>{name}</span>
      {children}
    </button>
  );
}

import type { ButtonHTMLAttributes, Ref } from "react";
import { Icon, type IconName } from "./Icon";
import styles from "./Button.module.css";

/** The looks of a text button. */
export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";

/** The heights of a text button: 28, 34 and 42 px. */
export type ButtonSize = "sm" | "md" | "lg";

/** Inputs of {@link Button}; every ordinary button property passes through. */
export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  leadingIcon?: IconName;
  trailingIcon?: IconName;
  /** Stretches the button over the width of its container. */
  fullWidth?: boolean;
  ref?: Ref<HTMLButtonElement>;
}

const ICON_SIZE: Record<ButtonSize, number> = { sm: 15, md: 17, lg: 20 };

/**
 * A text button: leading icon, label, trailing icon. It is `type="button"` unless told
 * otherwise, so placing one inside a form never submits it by accident.
 */
export function Button({
  variant = "secondary",
  size = "md",
  leadingIcon,
  trailingIcon,
  fullWidth = false,
  className,
  type = "button",
  children,
  ...rest
}: ButtonProps) {
  const classes = [styles.button, styles[size], styles[variant]];
  if (fullWidth) classes.push(styles.fullWidth);
  if (className) classes.push(className);
  return (
    <button {...rest} type={type} className={classes.join(" ")}>
      {leadingIcon && <Icon name={leadingIcon} size={ICON_SIZE[size]} />}
      {children !== undefined && children !== null && children !== false && (
        <span className={styles.label}>{children}</span>
      )}
      {trailingIcon && <Icon name={trailingIcon} size={ICON_SIZE[size]} />}
    </button>
  );
}

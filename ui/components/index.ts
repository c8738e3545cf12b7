// The shared interface primitives, importable from one place.
export { Button, type ButtonProps, type ButtonSize, type ButtonVariant } from "./Button";
export { ContextMenu, MENU_EDGE_MARGIN, type ContextMenuItem, type ContextMenuProps } from "./ContextMenu";
export { Icon, ICON_NAMES, type IconName, type IconProps } from "./Icon";
export { IconButton, TOOLTIP_DELAY_MS, type IconButtonProps } from "./IconButton";
export { Modal, type ModalProps } from "./Modal";
export { ResizeHandle, type ResizeHandleProps } from "./ResizeHandle";
export {
  SegmentedControl,
  type SegmentOption,
  type SegmentedControlProps,
} from "./SegmentedControl";
export { TOAST_DURATION_MS, Toast, type ToastProps } from "./Toast";

import { useCallback, useMemo, useState } from "react";
import * as M from "./templateEditorModel";
import type { ElementPatch, StampElement, StampField, StampTemplate } from "./types";

/** The editor model held in React state, with its operations bound. */
export function useTemplateEditor(template: StampTemplate, normalize: (t: StampTemplate) => StampTemplate) {
  const [model, setModel] = useState(() => M.createTemplateEditorModel(template, normalize));
  const apply = useCallback((op: (m: M.TemplateEditorModel) => M.TemplateEditorModel) => setModel(op), []);

  const ops = useMemo(
    () => ({
      addElement: (el: StampElement) => apply((m) => M.addElement(m, el)),
      updateElement: (i: number, patch: ElementPatch, typing?: string) => apply((m) => M.updateElement(m, i, patch, typing)),
      endTyping: () => apply(M.endTyping),
      deleteElement: (i: number) => apply((m) => M.deleteElement(m, i)),
      moveElementUp: (i: number) => apply((m) => M.moveElementUp(m, i)),
      moveElementDown: (i: number) => apply((m) => M.moveElementDown(m, i)),
      setSelectedIndex: (i: number | null) => apply((m) => M.setSelectedIndex(m, i)),
      setCanvasSize: (w: number, h: number) => apply((m) => M.setCanvasSize(m, w, h)),
      setTemplateName: (name: string) => apply((m) => M.setTemplateName(m, name)),
      setTemplateColor: (color: string, recolour = false) => apply((m) => M.setTemplateColor(m, color, recolour)),
      setTemplateRotation: (r: number) => apply((m) => M.setTemplateRotation(m, r)),
      setFields: (fields: readonly StampField[]) => apply((m) => M.setFields(m, fields)),
      undo: () => apply(M.undo),
      redo: () => apply(M.redo),
    }),
    [apply],
  );
  return { model, ...ops };
}

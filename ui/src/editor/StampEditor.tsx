import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { invoke as windowInvoke } from "../ipc/commands";
import { normalizeTemplate } from "../preview/defaults";
import { CHECKERBOARD } from "./canvasGeometry";
import { EditorCanvas } from "./EditorCanvas";
import { EditorToolbar } from "./EditorToolbar";
import { EDITOR_ZOOM_MAX, EDITOR_ZOOM_MIN, EDITOR_ZOOM_STEP, openingZoom } from "./editorZoom";
import { addField, fieldRows, insertPlaceholder, keyProblem, moveField, removeField, updateField } from "./fields";
import { FieldsSection } from "./FieldsSection";
import { ElementProperties } from "./ElementProperties";
import { decodeInPage, importImage, type DecodeSize, type Invoke } from "./imageImport";
import { LayerList } from "./LayerList";
import { elementsInMarkColour } from "./markColour";
import { cascaded } from "./newElements";
import { useEscape } from "../dialogs/useEscape";
import { DiscardQuestion } from "./DiscardQuestion";
import { canRedo, canUndo, createTemplateEditorModel, getTemplate, hasUnsavedChanges } from "./templateEditorModel";
import { TemplateSection } from "./TemplateSection";
import type { StampElement, StampTemplate } from "./types";
import { useTemplateEditor } from "./useTemplateEditor";
import "./editor.css";

export interface StampEditorProps {
  template: StampTemplate;
  onSave: (template: StampTemplate) => void;
  onClose: () => void;
  /** the command bridge and the picture decoder (replaceable in tests) */
  invoke?: Invoke;
  decodeSize?: DecodeSize;
  alert?: (message: string) => void;
}

export const DEFAULT_EDITOR_ZOOM = 3;

declare global {
  interface Window {
    __STAMP_EDITOR_ADD_ELEMENT__?: (element: StampElement) => void;
  }
}

/** The template editor window: header, toolbar, template settings and layers, canvas, properties. */
export function StampEditor({
  template,
  onSave,
  onClose,
  invoke = windowInvoke,
  decodeSize = decodeInPage,
  alert = (m) => window.alert(m),
}: StampEditorProps) {
  const ed = useTemplateEditor(template, normalizeTemplate);
  const { model } = ed;
  const [zoom, setZoom] = useState(DEFAULT_EDITOR_ZOOM);
  // Opened in a small window, the editor starts at a zoom that shows the whole canvas.
  const centre = useRef<HTMLDivElement>(null);
  const controls = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const c = centre.current;
    if (!c) return;
    const style = getComputedStyle(c);
    const padX = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) || 0;
    const padY = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) || 0;
    const gap = parseFloat(style.rowGap) || 0;
    const border = 2;
    const room = {
      width: c.clientWidth - padX - border,
      height: c.clientHeight - padY - (controls.current?.offsetHeight ?? 0) - gap - border,
    };
    setZoom(openingZoom(model.canvasWidth, model.canvasHeight, room, DEFAULT_EDITOR_ZOOM));
  }, []); // only when the editor opens: later the zoom is the user's
  const [previewRotation, setPreviewRotation] = useState(false);
  const [opened] = useState(() => getTemplate(createTemplateEditorModel(template, normalizeTemplate)));
  const [askDiscard, setAskDiscard] = useState(false);
  // Whether the elements in the mark colour (or a shade of it) follow a new mark colour.
  const [recolour, setRecolour] = useState(true);
  const cancel = () => {
    if (hasUnsavedChanges(model, opened)) setAskDiscard(true);
    else onClose();
  };
  // Escape is Cancel (asking first when there are unsaved changes).
  useEscape(cancel);
  const rotation = model.template.rotation ?? 0;
  const { addElement } = ed;

  useEffect(() => {
    window.__STAMP_EDITOR_ADD_ELEMENT__ = addElement;
    return () => {
      if (window.__STAMP_EDITOR_ADD_ELEMENT__ === addElement) delete window.__STAMP_EDITOR_ADD_ELEMENT__;
    };
  }, [addElement]);

  const addImage = async () => {
    const outcome = await importImage(invoke, decodeSize, model.canvasWidth, model.canvasHeight);
    if (outcome.kind === "add") addElement(outcome.element);
    else if (outcome.kind === "alert") alert(outcome.message);
  };

  const selected = model.selectedIndex === null ? undefined : model.elements[model.selectedIndex];
  const fields = model.template.fields ?? [];
  const elements = model.elements;
  // Where the caret last stood in the selected text's content input (null: put new keys at the end).
  const caret = useRef<number | null>(null);
  useEffect(() => {
    caret.current = null;
  }, [model.selectedIndex]);
  const insertIntoSelected = (key: string) => {
    if (selected?.type !== "text" || model.selectedIndex === null) return;
    const next = insertPlaceholder(selected.content ?? "", key, caret.current);
    caret.current = next.caret;
    ed.updateElement(model.selectedIndex, { content: next.text });
  };

  return (
    <div className="stamp-editor-overlay">
      <div className="stamp-editor" role="dialog" data-testid="stamp-editor">
        <div className="stamp-editor-header">
          <h2>{"Edit Stamp: " + model.template.name}</h2>
          <div className="stamp-editor-actions">
            <button type="button" className="btn btn-secondary" data-testid="editor-cancel" onClick={cancel}>
              Cancel
            </button>
            <button type="button" className="btn btn-primary" data-testid="editor-save" onClick={() => onSave(getTemplate(model))}>
              Save
            </button>
          </div>
        </div>
        <EditorToolbar
          onAddElement={(el) => addElement(cascaded(el, model.elements, model.canvasWidth, model.canvasHeight))}
          onUndo={ed.undo}
          onRedo={ed.redo}
          canUndo={canUndo(model)}
          canRedo={canRedo(model)}
          onImportImage={() => void addImage()}
          canvasWidth={model.canvasWidth}
          canvasHeight={model.canvasHeight}
        />
        <div className="stamp-editor-body">
          <div className="stamp-editor-left">
            <TemplateSection
              name={model.template.name}
              color={model.template.color}
              rotation={model.template.rotation}
              canvasWidth={model.canvasWidth}
              canvasHeight={model.canvasHeight}
              onName={ed.setTemplateName}
              onColor={(c) => ed.setTemplateColor(c, recolour)}
              onColorDone={ed.endTyping}
              markColourUsers={elementsInMarkColour(model.elements, model.template.color)}
              recolour={recolour}
              onRecolour={setRecolour}
              onRotation={ed.setTemplateRotation}
              onCanvasSize={ed.setCanvasSize}
            />
            <FieldsSection
              rows={fieldRows(fields, elements)}
              canInsert={selected?.type === "text"}
              problemOf={(key) => keyProblem(key, fields, elements)}
              onUpdate={(key, patch) => ed.setFields(updateField(fields, elements, key, patch))}
              onRemove={(key) => ed.setFields(removeField(fields, elements, key))}
              onMove={(key, by) => ed.setFields(moveField(fields, elements, key, by))}
              onAdd={(key) => {
                ed.setFields(addField(fields, elements, key));
                insertIntoSelected(key);
              }}
              onInsert={insertIntoSelected}
            />
            <LayerList elements={model.elements} selectedIndex={model.selectedIndex} onSelect={ed.setSelectedIndex} />
          </div>
          <div className="stamp-editor-centre" ref={centre}>
            <div className="stamp-editor-view-controls" ref={controls}>
              <label>
                {"Zoom: " + Math.round(zoom * 100) + "%"}
                <input type="range" min={EDITOR_ZOOM_MIN} max={EDITOR_ZOOM_MAX} step={EDITOR_ZOOM_STEP} value={zoom} data-testid="editor-zoom" onChange={(e) => setZoom(Number(e.target.value))} />
              </label>
              {rotation !== 0 && (
                <label>
                  <input type="checkbox" checked={previewRotation} data-testid="preview-rotation" onChange={(e) => setPreviewRotation(e.target.checked)} />
                  {"Preview Rotation (" + rotation + "°)"}
                </label>
              )}
            </div>
            <div className="stamp-editor-canvas-box" data-testid="editor-canvas" style={{ background: CHECKERBOARD }}>
              <EditorCanvas
                elements={model.elements}
                canvasWidth={model.canvasWidth}
                canvasHeight={model.canvasHeight}
                selectedIndex={model.selectedIndex}
                onSelect={ed.setSelectedIndex}
                onUpdateElement={ed.updateElement}
                zoom={zoom}
                templateRotation={previewRotation ? rotation : 0}
              />
            </div>
          </div>
          <div className="stamp-editor-right">
            {selected && model.selectedIndex !== null ? (
              <ElementProperties
                element={selected}
                index={model.selectedIndex}
                onUpdate={ed.updateElement}
                onEndTyping={ed.endTyping}
                onDelete={ed.deleteElement}
                onMoveUp={ed.moveElementUp}
                onMoveDown={ed.moveElementDown}
                onCaret={(prop, at) => {
                  if (prop === "content") caret.current = at;
                }}
              />
            ) : (
              <div className="stamp-editor-empty">Select an element to edit its properties</div>
            )}
          </div>
        </div>
      </div>
      {askDiscard && <DiscardQuestion onKeep={() => setAskDiscard(false)} onDiscard={onClose} />}
    </div>
  );
}

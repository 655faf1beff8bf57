import { useCallback, useDeferredValue, useEffect, useRef, useState } from "react";
import { BatchDialog } from "../batch/BatchDialog";
import { useBatch } from "../batch/useBatch";
import { AboutDialog } from "../dialogs/AboutDialog";
import { DuplicatePagesDialog } from "../dialogs/DuplicatePagesDialog";
import { FeedbackDialog } from "../dialogs/FeedbackDialog";
import { FieldValuesDialog } from "../dialogs/FieldValuesDialog";
import { SaveChangesDialog } from "../dialogs/SaveChangesDialog";
import { SignatureWarningDialog } from "../dialogs/SignatureWarningDialog";
import { openWarning, SIGNED_FALLBACK } from "./signatureWarnings";
import { StampEditor } from "../editor/StampEditor";
import { invoke } from "../ipc/commands";
import { invokeCommand, signalReady } from "../ipc/invoke";
import { windowOp } from "../ipc/windowOps";
import { StampPalette } from "../palette/StampPalette";
import { ContextMenu } from "../palette/ContextMenu";
import { SettingsDialog } from "../preferences/SettingsDialog";
import { loadPreferences, savePreferences, usePreferences } from "../preferences/store";
import { usePaletteActions } from "../palette/usePaletteActions";
import { DragPreview } from "../viewer/DragPreview";
import { pageEntry } from "../viewer/geometry";
import { PdfViewer } from "../viewer/PdfViewer";
import { pagesWithStamps } from "../viewer/geometry";
import { PasswordPrompt } from "../viewer/PasswordPrompt";
import { announceFirstPage, useDeviceScale } from "../viewer/usePageImage";
import { ThumbnailRail } from "../viewer/ThumbnailRail";
import { ErrorToast } from "./ErrorToast";
import { useFileDrop } from "./fileDrop";
import { Header } from "./Header";
import { publishAutomationHooks } from "./automation";
import { fileName } from "./documentName";
import { NoticeToast } from "./NoticeToast";
import { newStampId, toSaveStamp } from "./placedStamps";
import { SettingsMenu } from "./SettingsMenu";
import { AutomationIndicator } from "./AutomationIndicator";
import { useAutomation } from "./useAutomation";
import { stampsOfPage } from "./state";
import { useDocumentFlow } from "./useDocumentFlow";
import { useFrame } from "./useFrame";
import { useSessionMemory } from "./useSessionMemory";
import { runMenuCommand, useMenuCommands } from "./useMenuCommands";
import { usePaletteDrag } from "./usePaletteDrag";
import { useStampKeys } from "./useStampKeys";
import { useWindowSync } from "./useWindowSync";

function tryOrWarn(what: string, fn: () => void) {
  try {
    fn();
  } catch (error) {
    console.warn(`${what}:`, error);
  }
}

/** The top-level view: header, toast, loading bar, the three panels and the overlays. */
export function AppFrame() {
  const frame = useFrame();
  const automation = useAutomation();
  const { state, dispatch } = frame;
  const pageContainer = useRef<HTMLDivElement>(null);
  const onDragStart = usePaletteDrag(dispatch, pageContainer, () => {
    const s = frame.latest();
    return pageEntry(s.doc, s.currentPage) ?? null;
  });
  const flow = useDocumentFlow(frame);
  useWindowSync(state);
  // The document and placed stamps survive a reload of the page.
  useSessionMemory(frame);
  useMenuCommands((command) =>
    runMenuCommand(command, flow, dispatch, frame.latest().doc !== null, () => frame.latest().selectedStampId),
  );
  const onStampKey = useStampKeys(dispatch);
  const palette = usePaletteActions({
    stamps: () => frame.latest().stamps,
    refreshStamps: frame.refreshStamps,
    showError: frame.showError,
    setEditingTemplate: (template) => dispatch({ type: "editTemplate", template }),
    setStamps: frame.setStamps,
  });

  const batch = useBatch({ stamps: () => frame.latest().placedStamps.map(toSaveStamp), showError: frame.showError });

  // The user's settings: read at start; a document opens at the default zoom.
  const [settingsOpen, setSettingsOpen] = useState(false);
  const preferences = usePreferences();
  const { latest } = frame;
  useEffect(() => {
    void loadPreferences(invoke).then((p) => {
      if (!latest().doc) dispatch({ type: "setZoom", zoom: p.default_zoom });
    });
  }, [dispatch, latest]);
  // A document opens at the default zoom, set in the same update as the document; the window
  // draws its first page at that zoom while the open's answer is on its way.
  // Told again when the window moves to a screen of another scale.
  const defaultZoom = preferences.default_zoom;
  const screenScale = useDeviceScale();
  useEffect(() => {
    dispatch({ type: "setDefaultZoom", zoom: defaultZoom });
    announceFirstPage(defaultZoom);
  }, [defaultZoom, screenScale, dispatch]);

  // Start: the automation hooks, the template list (the menu's events: useMenuCommands).
  const { openFile, refreshStamps, openAtStart } = frame;
  useEffect(() => {
    const withdraw = publishAutomationHooks({
      // Scripts of the automation bridge may call any name: the core answers for its table.
      invoke: (name, args) => invokeCommand(name, args ?? {}),
      openFile,
      reloadStamps: refreshStamps,
      openAtStart,
    });
    tryOrWarn("ready", signalReady);
    void refreshStamps();
    return withdraw;
  }, [dispatch, openFile, refreshStamps, openAtStart]);

  // A PDF dropped from a file manager opens as "Open PDF" would (asking first about unsaved stamps).
  const { requestLeave } = flow;
  useFileDrop(useCallback((path: string) => requestLeave({ kind: "openPath", path }), [requestLeave]));

  const closeSettings = useCallback(() => dispatch({ type: "closeSettingsMenu" }), [dispatch]);
  // A placed stamp's own menu (right-click on it).
  const [stampMenu, setStampMenu] = useState<{ id: string; x: number; y: number } | null>(null);
  const closeStampMenu = useCallback(() => setStampMenu(null), []);
  const duplicating = state.placedStamps.find((s) => s.id === state.duplicatingStampId) ?? null;
  const page = state.currentPage;
  // A new document's rail comes in the update after the one that shows its page view, so the
  // frame that asks for (and then shows) page 1 carries less.
  const railDoc = useDeferredValue(state.doc);

  return (
    <div className="app-frame">
      <Header
        hasDocument={state.doc !== null}
        busy={state.busy}
        hasPlacedStamps={state.placedStamps.length > 0}
        signed={state.doc?.has_digital_signatures ?? false}
        readOnly={state.readOnly}
        onOpen={() => flow.requestLeave({ kind: "open" })}
        onSave={() => void flow.saveAs()}
        onFlatten={() => void flow.flatten()}
        onStampOthers={batch.open}
        settings={
          <>
            <AutomationIndicator status={automation.status} />
            <SettingsMenu
              open={state.settingsMenuOpen}
              onToggle={() => dispatch({ type: "toggleSettingsMenu" })}
              onClose={closeSettings}
              onSettings={() => {
                closeSettings();
                setSettingsOpen(true);
              }}
              onAbout={() => dispatch({ type: "setAboutOpen", open: true })}
              onFeedback={() => dispatch({ type: "setFeedbackOpen", open: true })}
            />
          </>
        }
      />
      {/* At the foot of the window: never over the header or the page's toolbar. */}
      <div className="toast-area">
        <ErrorToast message={frame.errorMessage} onDismiss={frame.dismissError} />
        <NoticeToast
          notice={frame.notice}
          onOpenFolder={(path) => windowOp({ action: "open_folder", data: { path } })}
          onDismiss={frame.dismissNotice}
        />
      </div>
      {state.busy && <div className="loading-bar" data-testid="loading-bar" />}
      <div className="app-body">
        {railDoc === state.doc ? (
          <ThumbnailRail
            doc={state.doc}
            currentPage={page}
            onPageSelect={(i) => dispatch({ type: "setPage", page: i })}
            markedPages={pagesWithStamps(state.placedStamps)}
          />
        ) : (
          <div className="thumbnail-rail" data-testid="rail-coming" />
        )}
        <PdfViewer
          doc={state.doc}
          currentPage={page}
          zoom={state.zoom}
          onZoomChange={(zoom) => dispatch({ type: "setZoom", zoom })}
          onPageClick={(x, y, pageIndex) => dispatch({ type: "pageClick", x, y, pageIndex, id: newStampId() })}
          armedStamp={state.armedStamp}
          placedStamps={stampsOfPage(state.placedStamps, page)}
          onStampMove={(id, x, y, gesture) => dispatch({ type: "moveStamp", id, x, y, gesture })}
          onStampDelete={(id) => dispatch({ type: "deleteStamp", id })}
          selectedStampId={state.selectedStampId}
          onStampSelect={(id) => dispatch({ type: "selectStamp", id })}
          onStampKey={onStampKey}
          onStampRefill={(id) => dispatch({ type: "refillStamp", id })}
          onStampChange={state.readOnly ? undefined : (stamp, gesture) => dispatch({ type: "changeStamp", stamp, gesture })}
          onStampMenu={
            state.readOnly
              ? undefined
              : (stamp, x, y) => {
                  dispatch({ type: "selectStamp", id: stamp.id });
                  setStampMenu({ id: stamp.id, x, y });
                }
          }
          onPageChange={(i) => dispatch({ type: "setPage", page: i })}
          dropHighlight={state.paletteDrag?.overPage ?? false}
          pageContainerRef={pageContainer}
        />
        <StampPalette
          stamps={state.stamps}
          armedStamp={state.armedStamp}
          onSelectStamp={(template) => dispatch({ type: "arm", template })}
          onEditStamp={palette.onEditStamp}
          onDeleteStamp={palette.onDeleteStamp}
          onExportStamp={palette.onExportStamp}
          onDuplicateStamp={palette.onDuplicateStamp}
          onImportStamp={palette.onImportStamp}
          onCreateStamp={palette.onCreateStamp}
          onDragStart={onDragStart}
          onPlaceStamp={(template) => dispatch({ type: "placeInMiddle", template, id: newStampId() })}
          onMoveStamp={palette.onMoveStamp}
          onResetStamps={palette.onResetStamps}
          notice={palette.notice}
        />
      </div>
      {stampMenu && (
        <ContextMenu
          x={stampMenu.x}
          y={stampMenu.y}
          onClose={closeStampMenu}
          items={[
            {
              label: "Edit Field Values…",
              testId: "stamp-menu-refill",
              onClick: () => {
                closeStampMenu();
                dispatch({ type: "refillStamp", id: stampMenu.id });
              },
            },
            {
              label: "Duplicate to Pages…",
              testId: "stamp-menu-duplicate",
              onClick: () => {
                closeStampMenu();
                dispatch({ type: "askDuplicate", id: stampMenu.id });
              },
            },
            "separator",
            {
              label: "Remove",
              danger: true,
              testId: "stamp-menu-remove",
              onClick: () => {
                closeStampMenu();
                dispatch({ type: "deleteStamp", id: stampMenu.id });
              },
            },
          ]}
        />
      )}
      {duplicating && state.doc && (
        <DuplicatePagesDialog
          stampName={duplicating.template_name}
          pageCount={state.doc.page_count}
          sourcePage={duplicating.page_index}
          onSubmit={(pages) =>
            dispatch({ type: "duplicateToPages", id: duplicating.id, pages, ids: pages.map(() => newStampId()) })
          }
          onCancel={() => dispatch({ type: "duplicateCancelled" })}
        />
      )}
      {state.signedDocPending && (
        <SignatureWarningDialog
          warning={openWarning(state.signedDocPending) ?? SIGNED_FALLBACK}
          onConfirm={() => frame.answerSignedWarning(true)}
          onCancel={() => frame.answerSignedWarning(false)}
        />
      )}
      {state.pendingSave && (
        <SignatureWarningDialog
          warning={state.pendingSave.warning}
          onConfirm={() => void flow.answerSaveWarning(true)}
          onCancel={() => void flow.answerSaveWarning(false)}
        />
      )}
      {state.pendingPlacement && (
        <FieldValuesDialog
          key={state.pendingPlacement.stampId ?? "new"}
          template={state.pendingPlacement.template}
          initialValues={state.pendingPlacement.values}
          onSubmit={(values) => dispatch({ type: "fieldValuesSubmitted", values, id: newStampId() })}
          onCancel={() => dispatch({ type: "fieldValuesCancelled" })}
        />
      )}
      {state.editingTemplate && (
        <StampEditor
          key={state.editingTemplate.id}
          template={state.editingTemplate}
          onSave={(template) => void palette.onSaveEditor(template)}
          onClose={palette.onCloseEditor}
        />
      )}
      <BatchDialog batch={batch} />
      <PasswordPrompt onUnlocked={openAtStart} />
      {state.paletteDrag && <DragPreview drag={state.paletteDrag} zoom={state.zoom} />}
      {settingsOpen && (
        <SettingsDialog
          initial={preferences}
          invoke={invoke}
          onSave={(next) => savePreferences(invoke, next)}
          onClose={() => setSettingsOpen(false)}
        />
      )}
      {state.aboutOpen && <AboutDialog onClose={() => dispatch({ type: "setAboutOpen", open: false })} />}
      {state.feedbackOpen && <FeedbackDialog onClose={() => dispatch({ type: "setFeedbackOpen", open: false })} />}
      {state.leave && state.doc && (
        <SaveChangesDialog
          name={fileName(state.doc.path)}
          saveDisabled={state.readOnly}
          onAnswer={(answer) => void flow.answerLeave(answer)}
        />
      )}
    </div>
  );
}

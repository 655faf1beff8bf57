import { useCallback, useEffect, useRef } from "react";
import { AboutDialog } from "../dialogs/AboutDialog";
import { FeedbackDialog } from "../dialogs/FeedbackDialog";
import { FieldValuesDialog } from "../dialogs/FieldValuesDialog";
import { SignatureWarningDialog } from "../dialogs/SignatureWarningDialog";
import { StampEditor } from "../editor/StampEditor";
import { invokeCommand, listenEvent, signalReady } from "../ipc/invoke";
import { StampPalette } from "../palette/StampPalette";
import { usePaletteActions } from "../palette/usePaletteActions";
import { DragPreview } from "../viewer/DragPreview";
import { PdfViewer } from "../viewer/PdfViewer";
import { pagesWithStamps } from "../viewer/geometry";
import { ThumbnailRail } from "../viewer/ThumbnailRail";
import { ErrorToast } from "./ErrorToast";
import { Header } from "./Header";
import { publishAutomationHooks } from "./automation";
import { newStampId } from "./placedStamps";
import { SettingsMenu } from "./SettingsMenu";
import { stampsOfPage } from "./state";
import { useFrame } from "./useFrame";
import { usePaletteDrag } from "./usePaletteDrag";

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
  const { state, dispatch } = frame;
  const pageContainer = useRef<HTMLDivElement>(null);
  const onDragStart = usePaletteDrag(dispatch, pageContainer);
  const palette = usePaletteActions({
    stamps: () => frame.latest().stamps,
    refreshStamps: frame.refreshStamps,
    showError: frame.showError,
    setEditingTemplate: (template) => dispatch({ type: "editTemplate", template }),
    setStamps: frame.setStamps,
  });

  // Start: the support event, the automation hooks, the template list.
  const { openFile, refreshStamps, openAtStart } = frame;
  useEffect(() => {
    let unlisten: (() => void) | undefined;
    tryOrWarn("menu-contact-support", () => {
      unlisten = listenEvent("menu-contact-support", () => dispatch({ type: "setFeedbackOpen", open: true }));
    });
    const withdraw = publishAutomationHooks({
      invoke: (name, args) => invokeCommand(name, args ?? {}),
      openFile,
      reloadStamps: refreshStamps,
      openAtStart,
    });
    tryOrWarn("ready", signalReady);
    void refreshStamps();
    return () => {
      unlisten?.();
      withdraw();
    };
  }, [dispatch, openFile, refreshStamps, openAtStart]);

  const closeSettings = useCallback(() => dispatch({ type: "closeSettingsMenu" }), [dispatch]);
  const page = state.currentPage;

  return (
    <div className="app-frame">
      <Header
        hasDocument={state.doc !== null}
        busy={state.busy}
        hasPlacedStamps={state.placedStamps.length > 0}
        onOpen={() => void frame.openPdf()}
        onSave={() => void frame.save(false)}
        onFlatten={() => void frame.save(true)}
        settings={
          <SettingsMenu
            open={state.settingsMenuOpen}
            onToggle={() => dispatch({ type: "toggleSettingsMenu" })}
            onClose={closeSettings}
            onAbout={() => dispatch({ type: "setAboutOpen", open: true })}
            onFeedback={() => dispatch({ type: "setFeedbackOpen", open: true })}
          />
        }
      />
      <ErrorToast message={frame.errorMessage} />
      {state.busy && <div className="loading-bar" data-testid="loading-bar" />}
      <div className="app-body">
        <ThumbnailRail
          doc={state.doc}
          currentPage={page}
          onPageSelect={(i) => dispatch({ type: "setPage", page: i })}
          markedPages={pagesWithStamps(state.placedStamps)}
        />
        <PdfViewer
          doc={state.doc}
          currentPage={page}
          zoom={state.zoom}
          onZoomChange={(zoom) => dispatch({ type: "setZoom", zoom })}
          onPageClick={(x, y, pageIndex) => dispatch({ type: "pageClick", x, y, pageIndex })}
          armedStamp={state.armedStamp}
          placedStamps={stampsOfPage(state.placedStamps, page)}
          onStampMove={(id, x, y) => dispatch({ type: "moveStamp", id, x, y })}
          onStampDelete={(id) => dispatch({ type: "deleteStamp", id })}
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
          onMoveStamp={palette.onMoveStamp}
          onResetStamps={palette.onResetStamps}
          notice={palette.notice}
        />
      </div>
      {state.signedDocPending && (
        <SignatureWarningDialog
          onConfirm={() => frame.answerSignedWarning(true)}
          onCancel={() => frame.answerSignedWarning(false)}
        />
      )}
      {state.pendingPlacement && (
        <FieldValuesDialog
          template={state.pendingPlacement.template}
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
      {state.paletteDrag && <DragPreview drag={state.paletteDrag} />}
      {state.aboutOpen && <AboutDialog onClose={() => dispatch({ type: "setAboutOpen", open: false })} />}
      {state.feedbackOpen && <FeedbackDialog onClose={() => dispatch({ type: "setFeedbackOpen", open: false })} />}
    </div>
  );
}

import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import type { PlacedStamp } from "../frame/placedStamps";
import type { DocumentInfo, StampTemplate } from "../ipc/records";
import { MAX_ZOOM, MIN_ZOOM, ZOOM_STEP, pageEntry, screenToPage, shownPageSize, zoomLabel } from "./geometry";
import { pageIndicatorWidth } from "./pageIndicator";
import { PageNumberInput } from "./PageNumberInput";
import { StampOverlay } from "./StampOverlay";
import type { StampKeyAction } from "./stampKeys";
import { useMoveDrag } from "./useMoveDrag";
import { useReshapeDrag } from "./useReshapeDrag";
import { usePageImage } from "./usePageImage";
import { markTiming } from "./timing";
import { useViewerControls } from "./useViewerControls";
import { ZoomMoreMenu } from "./ZoomMoreMenu";
import { fitPageZoom, fitWidthZoom, stepZoom } from "./zoom";

export interface PdfViewerProps {
  doc: DocumentInfo | null;
  currentPage: number;
  zoom: number;
  onZoomChange: (zoom: number) => void;
  onPageClick: (x: number, y: number, pageIndex: number) => void;
  armedStamp: StampTemplate | null;
  placedStamps: PlacedStamp[];
  /** `gesture` is the same for every move of one drag. */
  onStampMove: (id: string, x: number, y: number, gesture: string) => void;
  onStampDelete: (id: string) => void;
  selectedStampId?: string | null;
  onStampSelect?: (id: string | null) => void;
  onStampKey?: (stamp: PlacedStamp, action: StampKeyAction) => void;
  onStampRefill?: (id: string) => void;
  /** A stamp resized or turned by its handles; without it no handles are shown. */
  onStampChange?: (stamp: PlacedStamp, gesture: string) => void;
  onStampMenu?: (stamp: PlacedStamp, clientX: number, clientY: number) => void;
  onPageChange: (pageIndex: number) => void;
  dropHighlight: boolean;
  /** The page container, for the frame's drop handling. */
  pageContainerRef?: RefObject<HTMLDivElement>;
}

export function PdfViewer(props: PdfViewerProps) {
  const { doc, currentPage, zoom, armedStamp, placedStamps, dropHighlight } = props;
  const { pageImage, pageLoading } = usePageImage(doc, currentPage, zoom);
  const renderedDoc = useRef<DocumentInfo | null>(null);
  if (renderedDoc.current !== doc) {
    renderedDoc.current = doc;
    if (doc) markTiming("document:render");
  }
  useLayoutEffect(() => {
    if (doc) markTiming("document:layout");
  }, [doc]);
  useEffect(() => {
    if (doc) markTiming("document:commit");
  }, [doc]);
  useEffect(() => {
    if (pageImage) markTiming(`page-${currentPage}:shown`);
  }, [pageImage]); // only a new image counts as shown
  const ownRef = useRef<HTMLDivElement>(null);
  const containerRef = props.pageContainerRef ?? ownRef;
  const canvasRef = useRef<HTMLDivElement>(null);
  const pressOnStamp = useRef(false);
  const startMove = useMoveDrag(zoom, props.onStampMove);
  const startReshape = useReshapeDrag(zoom, pageEntry(doc, currentPage), containerRef, props.onStampChange);
  const pageCount = doc?.page_count ?? 0;
  const { zoomAroundCentre } = useViewerControls({
    canvasRef,
    pageRef: containerRef,
    zoom,
    currentPage,
    pageCount,
    onZoomChange: props.onZoomChange,
    onPageChange: props.onPageChange,
  });

  if (!doc) {
    return (
      <div className="pdf-viewer">
        <div className="viewer-empty">Open a PDF to get started</div>
      </div>
    );
  }

  const page = pageEntry(doc, currentPage);
  const size = shownPageSize(page, zoom);
  const last = doc.page_count - 1;
  const canvasSize = () => ({
    width: canvasRef.current?.clientWidth ?? 0,
    height: canvasRef.current?.clientHeight ?? 0,
  });

  const fitWidth = () => zoomAroundCentre(fitWidthZoom(page, canvasSize().width));
  const fitPage = () => zoomAroundCentre(fitPageZoom(page, canvasSize().width, canvasSize().height));
  const actualSize = () => zoomAroundCentre(1);

  const onClick = (e: React.MouseEvent<HTMLDivElement>) => {
    if (pressOnStamp.current) {
      pressOnStamp.current = false;
      return;
    }
    if (!page) return;
    if (!armedStamp) {
      // Nothing to place: a click on the page beside the stamps lets go of the selected one.
      if (props.selectedStampId) props.onStampSelect?.(null);
      return;
    }
    const rect = e.currentTarget.getBoundingClientRect();
    const p = screenToPage(e.clientX - rect.left, e.clientY - rect.top, page.height, zoom);
    props.onPageClick(p.x, p.y, currentPage);
  };

  return (
    <div className="pdf-viewer">
      <div className="viewer-toolbar">
        <button
          type="button"
          className="btn nav-btn"
          disabled={currentPage <= 0}
          onClick={() => props.onPageChange(currentPage - 1)}
          data-testid="page-prev"
        >
          ‹
        </button>
        <span className="page-indicator" data-testid="page-indicator" style={{ minWidth: pageIndicatorWidth(doc.page_count) }}>
          {pageCount > 0 ? currentPage + 1 : 0} / {doc.page_count}
        </span>
        <button
          type="button"
          className="btn nav-btn"
          disabled={currentPage >= last}
          onClick={() => props.onPageChange(currentPage + 1)}
          data-testid="page-next"
        >
          ›
        </button>
        <PageNumberInput pageCount={pageCount} onGo={props.onPageChange} />
        <span className="zoom-label">{zoomLabel(zoom)}</span>
        <button
          type="button"
          className="btn zoom-btn"
          data-tip="Zoom out (Ctrl+−)"
          aria-label="Zoom out"
          data-testid="zoom-out"
          onClick={() => zoomAroundCentre(stepZoom(zoom, -1))}
        >
          −
        </button>
        <input
          type="range"
          className="zoom-slider"
          min={MIN_ZOOM}
          max={MAX_ZOOM}
          step={ZOOM_STEP}
          value={zoom}
          data-testid="zoom-slider"
          onChange={(e) => props.onZoomChange(Number(e.target.value))}
        />
        <button
          type="button"
          className="btn zoom-btn"
          data-tip="Zoom in (Ctrl++)"
          aria-label="Zoom in"
          data-testid="zoom-in"
          onClick={() => zoomAroundCentre(stepZoom(zoom, 1))}
        >
          +
        </button>
        <button
          type="button"
          className="btn zoom-btn zoom-choice"
          data-testid="zoom-fit-width"
          onClick={fitWidth}
        >
          Fit width
        </button>
        <button
          type="button"
          className="btn zoom-btn zoom-choice"
          data-testid="zoom-fit-page"
          onClick={fitPage}
        >
          Fit page
        </button>
        <button
          type="button"
          className="btn zoom-btn zoom-choice"
          data-tip="Actual size (Ctrl+0)"
          aria-label="Actual size"
          data-testid="zoom-actual"
          onClick={actualSize}
        >
          100%
        </button>
        <ZoomMoreMenu onFitWidth={fitWidth} onFitPage={fitPage} onActualSize={actualSize} />
        {armedStamp && <span className="armed-hint">Click page to place: {armedStamp.name}</span>}
      </div>
      <div className="viewer-canvas" ref={canvasRef} data-testid="viewer-canvas">
        {pageCount === 0 ? (
          <div className="page-placeholder" data-testid="no-pages">
            This document has no pages.
          </div>
        ) : pageImage !== null ? (
          <div
            ref={containerRef}
            className={dropHighlight ? "page-container drag-over" : "page-container"}
            data-testid="page-container"
            style={{ width: size.width, height: size.height, cursor: armedStamp ? "crosshair" : "default" }}
            onMouseDown={(e) => {
              pressOnStamp.current = (e.target as Element).closest?.(".stamp-overlay") != null;
            }}
            onClick={onClick}
          >
            <img
              className="page-image"
              src={pageImage}
              alt={`Page ${currentPage + 1}`}
              draggable={false}
              style={{ width: size.width, height: size.height }}
            />
            {page &&
              placedStamps.map((stamp) => (
                <StampOverlay
                  key={stamp.id}
                  stamp={stamp}
                  pageHeight={page.height}
                  zoom={zoom}
                  selected={stamp.id === props.selectedStampId}
                  onPress={(s, cx, cy) => {
                    pressOnStamp.current = true;
                    props.onStampSelect?.(s.id);
                    startMove(s.id, cx, cy, s.x, s.y);
                  }}
                  onSelect={(id) => {
                    pressOnStamp.current = true;
                    props.onStampSelect?.(id);
                  }}
                  onDelete={props.onStampDelete}
                  onKey={props.onStampKey}
                  onRefill={props.onStampRefill}
                  onHandlePress={props.onStampChange ? startReshape : undefined}
                  onContextMenu={props.onStampMenu}
                />
              ))}
          </div>
        ) : (
          <div className="page-placeholder">{pageLoading ? "Loading page..." : "No page"}</div>
        )}
      </div>
    </div>
  );
}

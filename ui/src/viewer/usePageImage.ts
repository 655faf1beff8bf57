import { useEffect, useRef, useState } from "react";
import { invokeCommand } from "../ipc/invoke";
import type { DocumentInfo } from "../ipc/records";

/**
 * The image of the current page at the current zoom. Only the newest request counts: an
 * answer, or the end of loading, of an earlier request is dropped. Failures are silent and the
 * old image stays until a new one arrives.
 */
export function usePageImage(doc: DocumentInfo | null, pageIndex: number, zoom: number) {
  const [pageImage, setPageImage] = useState<string | null>(null);
  const [pageLoading, setPageLoading] = useState(false);
  const generation = useRef(0);

  useEffect(() => {
    const mine = ++generation.current;
    if (!doc) {
      setPageImage(null);
      setPageLoading(false);
      return;
    }
    setPageLoading(true);
    invokeCommand<string>("get_page", { path: doc.path, pageIndex, scale: zoom })
      .then((image) => {
        if (generation.current === mine) setPageImage(image);
      })
      .catch(() => {})
      .finally(() => {
        if (generation.current === mine) setPageLoading(false);
      });
  }, [doc, pageIndex, zoom]);

  return { pageImage, pageLoading };
}

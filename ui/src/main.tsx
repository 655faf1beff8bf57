import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppFrame } from "./frame/AppFrame";
import { installFallbackFontFaces } from "./preview/fonts";
import { TooltipLayer } from "./tooltip/TooltipLayer";
import "./styles/index.css";

installFallbackFontFaces(document);

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <AppFrame />
      <TooltipLayer />
    </StrictMode>,
  );
}

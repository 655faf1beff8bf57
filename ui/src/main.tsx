import { createRoot } from "react-dom/client";
import "./styles/fonts.css";

const root = document.getElementById("root");
if (root) createRoot(root).render(<div>Vellumark</div>);

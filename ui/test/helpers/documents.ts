import type { DocumentInfo, StampTemplate } from "../../src/ipc/records";

export const docInfo = (path: string, pages = 2, signed = false): DocumentInfo => ({
  path,
  page_count: pages,
  pages: Array.from({ length: pages }, (_, index) => ({ index, width: 612, height: 792 })),
  has_digital_signatures: signed,
});

/** A signed document whose certification allows no annotations. */
export const certifiedDocInfo = (path: string, pages = 2): DocumentInfo => ({
  ...docInfo(path, pages, true),
  stamps_break_certification: true,
});

export const paid: StampTemplate = {
  id: "paid",
  name: "Paid",
  fields: [],
  color: "#22aa44",
  width: 200,
  height: 40,
};

export const approved: StampTemplate = {
  id: "approved",
  name: "Approved By",
  fields: [{ key: "by", label: "By", field_type: "text", default_value: "Me" }],
  color: "#2f7eda",
};

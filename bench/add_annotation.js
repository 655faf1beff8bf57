// mutool run add_annotation.js IN OUT [IN OUT ...]
// The reference for the incremental-save bench: one stamp annotation on page 1 of each IN,
// saved to OUT as an incremental update.
for (var i = 0; i + 1 < scriptArgs.length; i += 2) {
  var doc = new PDFDocument(scriptArgs[i]);
  var page = doc.loadPage(0);
  var annot = page.createAnnotation("Stamp");
  annot.setRect([360, 60, 560, 140]);
  annot.setContents("Approved");
  annot.update();
  doc.save(scriptArgs[i + 1], "incremental");
}

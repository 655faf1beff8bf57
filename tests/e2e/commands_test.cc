// Every command through the running app, as the automation bridge reaches it: the inline
// commands, and the dialog commands with scripted dialogs writing real files.
#include <gtest/gtest.h>

#include <fstream>

#include "app/product.h"
#include "e2e/harness.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
namespace fs = std::filesystem;

e2e::App& app() { return e2e::shared_app(); }

bool has_pdfium() { return fs::exists(e2e::source_dir() / "lib" / "libpdfium.so"); }

Json stamp_json(int page = 0) {
  return {{"template_id", "approved"}, {"template_name", "Approved"}, {"page_index", page},
          {"x", 100}, {"y", 120}, {"width", 200}, {"height", 80}, {"fields", Json::object()},
          {"color", "#cc0000"}, {"elements", nullptr}, {"rotation", nullptr}};
}

fs::path scratch(const std::string& name) {
  const fs::path dir = app().work_dir() / name;
  fs::create_directories(dir);
  return dir;
}

Json last_dirs() {
  std::ifstream in(app().data_dir() / "last_directories.json");
  if (!in) return nullptr;
  return Json::parse(in);
}

bool is_error(const Json& v) { return v.is_object() && v.contains("__error"); }

TEST(Commands, LibraryCommandsRoundTrip) {
  const Json stamps = app().invoke("get_stamps");
  ASSERT_TRUE(stamps.is_array()) << stamps;
  ASSERT_FALSE(stamps.empty());
  const Json tpl = {{"id", "e2e-made"}, {"name", "Made in e2e"}, {"fields", Json::array()},
                    {"color", "#123456"}, {"width", 120}, {"height", 40},
                    {"elements", nullptr}, {"rotation", nullptr}};
  EXPECT_EQ(app().invoke("save_stamp_template", {{"template", tpl}}), (Json{{"ok", true}}));
  Json after = app().invoke("get_stamps");
  std::vector<std::string> ids;
  for (const Json& t : after) ids.push_back(t.at("id"));
  ASSERT_NE(std::find(ids.begin(), ids.end(), "e2e-made"), ids.end());
  std::vector<std::string> reversed(ids.rbegin(), ids.rend());
  EXPECT_EQ(app().invoke("set_stamp_order", {{"order", reversed}}), (Json{{"ok", true}}));
  EXPECT_EQ(app().invoke("get_stamps").front().at("id"), reversed.front());
  EXPECT_EQ(app().invoke("delete_stamp_template", {{"id", "e2e-made"}}), (Json{{"ok", true}}));
  for (const Json& t : app().invoke("get_stamps")) EXPECT_NE(t.at("id"), "e2e-made");
  EXPECT_EQ(app().invoke("reset_stamps_to_default"), (Json{{"ok", true}}));
  EXPECT_EQ(app().invoke("get_stamps"), stamps);
  EXPECT_EQ(app().invoke("save_field_values", {{"values", {{"name", "Ann"}}}}), (Json{{"ok", true}}));
  EXPECT_EQ(app().invoke("get_field_values"), (Json{{"name", "Ann"}}));
  EXPECT_EQ(app().invoke("get_app_version", {{"anything", 1}}), VM_PRODUCT_VERSION);
}

TEST(Commands, DocumentsOpenByPathAndRender) {
  if (!has_pdfium()) GTEST_SKIP() << "lib/libpdfium.so is not built";
  const fs::path pdf = scratch("direct") / "letter.pdf";
  fixtures::write_blank_pdf(pdf, 2);
  const Json info = app().invoke("open_pdf_direct", {{"path", pdf.string()}});
  ASSERT_FALSE(is_error(info)) << info;
  EXPECT_EQ(info.at("path"), pdf.string());
  EXPECT_EQ(info.at("page_count"), 2);
  EXPECT_EQ(info.at("pages").at(1).at("width"), 612);
  EXPECT_EQ(info.at("has_digital_signatures"), false);
  const Json page = app().invoke("get_page", {{"path", pdf.string()}, {"pageIndex", 0}, {"scale", 1}});
  ASSERT_TRUE(page.is_string()) << page;
  EXPECT_TRUE(page.get<std::string>().starts_with("iVBORw0KGgo"));
  const Json thumb = app().invoke("get_thumbnail", {{"path", pdf.string()}, {"pageIndex", 1}});
  ASSERT_TRUE(thumb.is_string()) << thumb;
  EXPECT_LT(thumb.get<std::string>().size(), page.get<std::string>().size());
  const Json beyond = app().invoke("get_thumbnail", {{"path", pdf.string()}, {"pageIndex", 2}});
  EXPECT_TRUE(beyond.at("__error").get<std::string>().starts_with("Failed to get page 2"));
  // Opening by path leaves the remembered directories alone.
  const Json dirs = last_dirs();
  EXPECT_TRUE(dirs.is_null() || dirs.at("open") != pdf.parent_path().string());
}

TEST(Commands, OpenPdfThroughTheDialogRemembersTheDirectory) {
  if (!has_pdfium()) GTEST_SKIP() << "lib/libpdfium.so is not built";
  const fs::path pdf = scratch("opened") / "doc.pdf";
  fixtures::write_blank_pdf(pdf, 3);
  app().answer_dialogs({std::nullopt, pdf.string()});
  EXPECT_EQ(app().invoke("open_pdf"), (Json{{"ok", true}}));  // cancelled: null
  const Json info = app().invoke("open_pdf");
  ASSERT_FALSE(is_error(info)) << info;
  EXPECT_EQ(info.at("page_count"), 3);
  EXPECT_EQ(last_dirs().at("open"), pdf.parent_path().string());
  const Json call = app().dialog_calls().back();
  EXPECT_EQ(call.at("kind"), "open_file");
  EXPECT_EQ(call.at("filters"), Json::parse(R"([{"name":"PDF Files","extensions":["pdf"]}])"));
}

TEST(Commands, SaveAndFlattenWriteCheckedPdfs) {
  const fs::path src = scratch("save-src") / "source.pdf";
  fixtures::write_blank_pdf(src);
  const fs::path out = scratch("save-out");
  app().answer_dialogs({std::nullopt, (out / "stamped.pdf").string(), (out / "flat.pdf").string(),
                        "file://elsewhere/x.pdf"});
  const Json args = {{"sourcePath", src.string()}, {"stamps", {stamp_json()}}};
  EXPECT_EQ(app().invoke("save_pdf", args), (Json{{"ok", true}}));  // cancelled
  EXPECT_FALSE(fs::exists(out / "stamped.pdf"));
  EXPECT_EQ(app().invoke("save_pdf", args), (Json{{"ok", true}}));
  EXPECT_EQ(app().dialog_calls().back().at("suggested_name"), "stamped.pdf");
  EXPECT_EQ(app().invoke("flatten_pdf", args), (Json{{"ok", true}}));
  EXPECT_EQ(app().dialog_calls().back().at("suggested_name"), "flattened.pdf");
  EXPECT_EQ(app().dialog_calls().back().at("start_directory"), out.string());
  for (const char* name : {"stamped.pdf", "flat.pdf"}) {
    std::string report;
    EXPECT_TRUE(fixtures::qpdf_check(out / name, &report)) << name << "\n" << report;
  }
  std::string json;
  e2e::run("qpdf --json " + e2e::quote(out / "stamped.pdf"), &json);
  EXPECT_NE(json.find("/Stamp"), std::string::npos);
  EXPECT_EQ(last_dirs().at("save"), out.string());
  EXPECT_EQ(app().invoke("save_pdf", args), (Json{{"__error", "Invalid file URL"}}));
}

TEST(Commands, BatchStampWritesOneFilePerSource) {
  const fs::path a = scratch("batch-a") / "report.final.pdf";
  const fs::path b = scratch("batch-b") / "scan";
  fixtures::write_blank_pdf(a);
  fixtures::write_blank_pdf(b);
  const fs::path out = scratch("batch-out");
  app().answer_dialogs({std::nullopt, out.string()});
  const Json args = {{"sourcePaths", {a.string(), b.string()}},
                     {"stamps", {stamp_json()}},
                     {"doFlatten", true}};
  EXPECT_EQ(app().invoke("batch_stamp", args), Json::array());  // cancelled
  const Json written = app().invoke("batch_stamp", args);
  EXPECT_EQ(written, (Json{(out / "report.final_stamped.pdf").string(), (out / "scan_stamped.pdf").string()}));
  for (const Json& p : written) EXPECT_TRUE(fixtures::qpdf_check(p.get<std::string>())) << p;
  EXPECT_EQ(app().dialog_calls().back().at("kind"), "pick_folder");
  EXPECT_EQ(last_dirs().at("save"), out.string());
}

TEST(Commands, TemplatesAndImagesMoveThroughTheDialogs) {
  const fs::path dir = scratch("transfer");
  const Json stamps = app().invoke("get_stamps");
  const std::string id = stamps.at(0).at("id");
  app().answer_dialogs({(dir / (id + ".json")).string(), (dir / (id + ".json")).string()});
  EXPECT_EQ(app().invoke("export_stamp_template", {{"id", id}}), (Json{{"ok", true}}));
  // The export is offered under the template's name, as written.
  EXPECT_EQ(app().dialog_calls().back().at("suggested_name"),
            stamps.at(0).at("name").get<std::string>() + ".json");
  ASSERT_TRUE(fs::exists(dir / (id + ".json")));
  const Json imported = app().invoke("import_stamp_template");
  EXPECT_EQ(imported, stamps.at(0));
  EXPECT_EQ(app().invoke("export_stamp_template", {{"id", "no-such-id"}}),
            (Json{{"__error", "Template 'no-such-id' not found"}}));

  const fs::path png = dir / "wide.png";
  ASSERT_EQ(e2e::run("convert -size 400x100 xc:red " + e2e::quote(png)), 0);
  app().answer_dialogs({png.string(), std::nullopt});
  const Json url = app().invoke("import_image_as_base64");
  ASSERT_TRUE(url.is_string()) << url;
  EXPECT_TRUE(url.get<std::string>().starts_with("data:image/png;base64,"));
  EXPECT_EQ(app().dialog_calls().back().at("filters").at(0).at("name"), "Images");
  EXPECT_EQ(app().invoke("import_image_as_base64"), (Json{{"ok", true}}));  // cancelled
}

}  // namespace

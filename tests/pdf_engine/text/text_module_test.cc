// The text module seen from the program: found and loaded like the other modules, with plain
// reasons when it is missing or from another build, and this build's module shapes, draws and
// embeds through the session the program holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <qpdf/QPDF.hh>

#include "fixtures/temp_dir.h"
#include "pdf_engine/error.h"
#include "pdf_engine/text/text_module.h"

namespace pdf_engine::text {
namespace {

namespace fs = std::filesystem;

// Tests loading the text library and then using it through a session. The failure half replaces
// the dynamic linker with four plain functions, so a module of the wrong version can be offered
// without building one. The success half shapes a line, emits it into a content string and
// examines the font objects that the session leaves in the document.
int fake_handle = 0;
const TextBackend* old_backend() {
  // The version is one above what the loader expects, and the function pointers are null, so the
  // loader has to refuse on the version before it calls through them.
  static const TextBackend backend{kTextBackendVersion + 1, nullptr, nullptr, nullptr};
  return &backend;
}
void* fake_open(const char*, int) { return &fake_handle; }
int fake_close(void*) { return 0; }
char* no_error() { return nullptr; }
void* old_symbol(void*, const char*) { return reinterpret_cast<void*>(&old_backend); }

TEST(TextModule, AMissingOrForeignModuleIsAPlainError) {
  fixtures::TempDir dir;
  fs::create_directories(dir / "bin");
  const util::ModuleSearch installed{dir / "bin" / "vellumark", {}};
  try {
    load_text_backend(installed);
    FAIL() << "no error";
  } catch (const EngineError& e) {
    // rfind with position 0 returns 0 only when the message starts with this text, so whatever
    // follows the directory is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Failed to load fonts: the text library is not installed: "
                                          "vellumark-text.so was not found (looked in " +
                                              (dir / "bin").string(), 0),
              0u)
        << e.what();
  }
  // The content is no real library; the file only has to exist for the search to find it, since
  // fake_open ignores the path.
  std::ofstream(dir / "bin" / kTextModuleFileName) << "stand-in";
  const util::DynamicLinker other_build{&fake_open, &old_symbol, &fake_close, &no_error};
  try {
    load_text_backend(installed, other_build);
    FAIL() << "no error";
  } catch (const EngineError& e) {
    EXPECT_NE(std::string(e.what()).find("belongs to another version of the program"), std::string::npos)
        << e.what();
  }
}

TEST(TextModule, ThisBuildsModuleShapesDrawsAndEmbeds) {
  QPDF doc;
  doc.emptyPDF();
  auto session = open_text_session(doc);
  const ShapedLine line = session->shape("Ελήφθη", std::string("Helvetica-Bold"));
  // Advances are in units of the font size, so six letters must take more than two ems, or 40
  // units at size 20.
  EXPECT_GT(line.advance, 2.0);
  EXPECT_TRUE(line.missing.empty());
  std::map<std::string, QPDFObjGen> fonts;
  std::string ops;
  session->emit(ops, line, 20, 5, 10, "Ελήφθη", fonts);
  EXPECT_NE(ops.find("/E1 20.0000 Tf"), std::string::npos) << ops;
  EXPECT_NE(ops.find("] TJ"), std::string::npos) << ops;
  ASSERT_EQ(fonts.size(), 1u);
  // The font is looked up only after finish(), once the glyphs used are settled.
  session->finish();
  auto font = doc.getObject(fonts.begin()->second);
  EXPECT_TRUE(font.getKey("/Subtype").isNameAndEquals("/Type0"));
  auto descriptor = font.getKey("/DescendantFonts").getArrayItem(0).getKey("/FontDescriptor");
  // FontFile2 holds TrueType data and FontFile3 holds CFF, so either proves embedding whichever
  // kind of face was picked.
  EXPECT_TRUE(descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3"));

  const auto helvetica = standard_font_path("Helvetica");
  ASSERT_TRUE(helvetica);
  EXPECT_TRUE(fs::exists(*helvetica));
  EXPECT_FALSE(standard_font_path("Poppins"));
}

}  // namespace
}  // namespace pdf_engine::text

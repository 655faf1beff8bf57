// What the command line loads: the window toolkit, the image library and the text libraries
// come with the work that needs them (run-time modules), so `vellumark stamp` with text the
// standard fonts can show runs on qpdf alone, and shaped text still works.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/temp_dir.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;

const char* const kDeferredLibraries[] = {"libharfbuzz", "libfontconfig", "libfreetype", "libfribidi",
                                          "libglib",     "libgtk",        "libwebkit",   "libvips"};

TEST(CliLibraries, TheExecutableStartsWithoutTheWindowImageOrTextLibraries) {
  // The dynamic linker lists every library the executable loads at start, as ldd does.
  std::string out;
  ASSERT_EQ(fixtures::run("LD_TRACE_LOADED_OBJECTS=1 " + fixtures::quote(VM_VELLUMARK_EXE), &out), 0) << out;
  ASSERT_NE(out.find("libqpdf"), std::string::npos) << out;
  for (const char* lib : kDeferredLibraries) EXPECT_EQ(out.find(lib), std::string::npos) << lib << "\n" << out;
}

TEST(CliLibraries, TheTextModuleIsLoadedOnlyForTextTheStandardFontsCannotShow) {
  struct Case {
    const char* text;
    bool shaped;
  };
  for (const Case& c : {Case{"Approved", false}, Case{"Ελήφθη", true}}) {
    SCOPED_TRACE(c.text);
    fixtures::TempDir dir;
    fixtures::write_text_pdf(dir / "in.pdf", 1);
    std::ofstream(dir / "stamps.json")
        << R"([{"template_id":"t","template_name":"T","page_index":0,"x":100,"y":100,"width":200,)"
        << R"("height":60,"fields":{},"elements":[{"type":"text","x":10,"y":10,"content":")" << c.text
        << R"(","fontSize":20}]}])";
    // LD_DEBUG=files names each library as it is loaded, on standard error.
    const std::string cmd = "LD_DEBUG=files " + fixtures::quote(VM_VELLUMARK_EXE) + " stamp --stamps " +
                            fixtures::quote(dir / "stamps.json") + " --output " +
                            fixtures::quote(dir / "out.pdf") + " " + fixtures::quote(dir / "in.pdf") +
                            " 2>" + fixtures::quote(dir / "loaded");
    ASSERT_EQ(fixtures::run(cmd), 0);
    const std::string loaded = util::read_file(dir / "loaded");
    ASSERT_NE(loaded.find("libqpdf"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("vellumark-text.so") != std::string::npos, c.shaped) << loaded;
    EXPECT_EQ(loaded.find("libharfbuzz") != std::string::npos, c.shaped) << loaded;
    // The stamp was written, in an embedded font exactly when shaped.
    auto doc = fixtures::load(dir / "out.pdf");
    std::string embedded;
    for (auto& obj : doc->getAllObjects()) {
      if (obj.isDictionary() && obj.getKey("/Type").isNameAndEquals("/FontDescriptor")) embedded += "d";
    }
    EXPECT_EQ(!embedded.empty(), c.shaped);
    QPDFObjectHandle page = doc->getAllPages().at(0);
    auto annots = page.getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    EXPECT_EQ(annots.getArrayNItems(), 1);
  }
}

}  // namespace

// has_digital_signatures over hand-made interactive forms, and over files signed by a real
// signing tool (poppler's pdfsig with an NSS key store holding a key made by openssl).
#include "pdf_engine/signature/signature.h"

#include <fstream>

#include <gtest/gtest.h>

#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/flatten/pdf_fixture.h"
#include "pdf_engine/signature/resolve.h"

namespace pdf_engine::signature {
namespace {

using fixtures::quote;
using fixtures::TempDir;
using vm_test::PdfBuilder;

// A one-page document whose catalog gets /AcroForm set by `form` (nothing when it returns an
// empty string).
std::filesystem::path write_with_form(const TempDir& dir,
                                      const std::function<std::string(PdfBuilder&)>& form) {
  // The page goes in first, then `form` gets the same builder, so a case can add indirect objects
  // and put their references into the text it returns.
  PdfBuilder b;
  b.add_page("0 g 10 10 50 50 re f", "");
  std::string value = form(b);
  // A bare reference such as 7 0 R is three tokens, so the value is parsed as the only item of an
  // array and taken out again. Dictionaries, arrays and references then all go through the same
  // path.
  if (!value.empty()) b.doc().getRoot().replaceKey("/AcroForm", b.parse("[" + value + "]").getArrayItem(0));
  auto path = dir / "form.pdf";
  b.write(path);
  return path;
}

TEST(HasDigitalSignatures, LooksOnlyAtTheFormDictionary) {
  using Build = std::function<std::string(PdfBuilder&)>;
  // Gives the text of a reference to the field, not the field itself. The field has no /V, so it
  // is a signature field that nobody has signed yet, and it still counts.
  auto sig_field = [](PdfBuilder& b) { return b.add("<< /FT /Sig /T (Signature1) >>").unparse(); };
  struct Case {
    const char* name;
    Build form;
    bool expected;
  };
  // Either sign is enough: an integer /SigFlags of 1, 2 or 3, or an entry of /Fields whose own /FT
  // is /Sig. The form, /Fields, its entries and /SigFlags may each be a reference, but /FT must be
  // direct. Values of the wrong type and dangling references answer no instead of raising an
  // error.
  const Case cases[] = {
      {"no form", [](PdfBuilder&) { return std::string(); }, false},
      {"/SigFlags 3 and no fields", [](PdfBuilder&) { return std::string("<< /SigFlags 3 >>"); }, true},
      {"/SigFlags 2 (append only)", [](PdfBuilder&) { return std::string("<< /SigFlags 2 /Fields [] >>"); }, true},
      {"/SigFlags 0 and an empty signature field",
       [&](PdfBuilder& b) { return "<< /SigFlags 0 /Fields [" + sig_field(b) + "] >>"; }, true},
      {"/SigFlags as an indirect 1",
       [](PdfBuilder& b) { return "<< /SigFlags " + b.add("1").unparse() + " >>"; }, true},
      {"form through a reference",
       [](PdfBuilder& b) { return b.add("<< /SigFlags 1 >>").unparse(); }, true},
      {"fields through a reference",
       [&](PdfBuilder& b) { return "<< /Fields " + b.add("[" + sig_field(b) + "]").unparse() + " >>"; },
       true},
      {"signature field held in the array",
       [](PdfBuilder&) { return std::string("<< /Fields [<< /FT /Sig >>] >>"); }, true},
      {"signature field after a text field",
       [&](PdfBuilder& b) {
         // The text field comes first, so looking at the first entry alone would miss the
         // signature.
         return "<< /Fields [" + b.add("<< /FT /Tx /T (name) >>").unparse() + " " + sig_field(b) + "] >>";
       },
       true},
      {"only a text field", [](PdfBuilder& b) { return "<< /Fields [" + b.add("<< /FT /Tx >>").unparse() + "] >>"; },
       false},
      {"signature field only under /Kids",
       [&](PdfBuilder& b) {
         // The group has no /FT of its own; only a descent into /Kids would reach the signature
         // field, and the expected answer shows there is none.
         return "<< /Fields [" + b.add("<< /T (group) /Kids [" + sig_field(b) + "] >>").unparse() + "] >>";
       },
       false},
      {"/FT /Sig through a reference",
       [](PdfBuilder& b) {
         return "<< /Fields [" + b.add("<< /FT " + b.add("/Sig").unparse() + " >>").unparse() + "] >>";
       },
       false},
      {"field reference leading nowhere", [](PdfBuilder&) { return std::string("<< /Fields [999 0 R] >>"); }, false},
      {"/SigFlags 0", [](PdfBuilder&) { return std::string("<< /SigFlags 0 /Fields [] >>"); }, false},
      {"/SigFlags negative", [](PdfBuilder&) { return std::string("<< /SigFlags -1 >>"); }, false},
      {"/SigFlags a real", [](PdfBuilder&) { return std::string("<< /SigFlags 1.0 >>"); }, false},
      {"/Fields not an array", [&](PdfBuilder& b) { return "<< /Fields " + sig_field(b) + " >>"; }, false},
      {"form a reference to a number", [](PdfBuilder& b) { return b.add("3").unparse(); }, false},
      {"form a reference to nothing", [](PdfBuilder&) { return std::string("999 0 R"); }, false},
      {"form an array", [](PdfBuilder&) { return std::string("[<< /SigFlags 3 >>]"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes the same file name, form.pdf, so each gets its own directory.
    TempDir dir;
    EXPECT_EQ(has_digital_signatures(write_with_form(dir, c.form)), c.expected);
  }
}

TEST(HasDigitalSignatures, AnswersNoForFilesItCannotRead) {
  TempDir dir;
  // These streams are temporaries, closed at the end of their statement, so the contents are on
  // disk before the files are read.
  std::ofstream(dir / "text.pdf") << "This is plain text, not a PDF.\n";
  std::ofstream(dir / "empty.pdf");
  std::ofstream(dir / "header-only.pdf") << "%PDF-1.7\n%%EOF\n";
  // missing.pdf is never created, and the empty name makes the path the directory itself.
  for (const char* name : {"text.pdf", "empty.pdf", "header-only.pdf", "missing.pdf", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(has_digital_signatures(dir / name));
  }
}

TEST(ResolveObject, FollowsOneReference) {
  PdfBuilder b;
  auto number = b.add("5");
  // One item for each outcome: a reference to an existing object gives the object, a reference to
  // nothing gives an empty result, and a direct value comes back as it is.
  auto items = b.parse("[" + number.unparse() + " 999 0 R /Name]");
  auto found = resolve_object(b.doc(), items.getArrayItem(0));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->getIntValue(), 5);
  EXPECT_FALSE(resolve_object(b.doc(), items.getArrayItem(1)));
  auto name = resolve_object(b.doc(), items.getArrayItem(2));
  ASSERT_TRUE(name);
  EXPECT_EQ(name->getName(), "/Name");
}

// A key made by openssl, imported into an NSS key store that pdfsig signs with.
class SignedFiles : public ::testing::Test {
 protected:
  // The steps depend on each other and are chained with &&, so the first failure stops the rest
  // and its output is shown. The name given to the PKCS#12 file, signer, is the nickname `sign`
  // asks for later, and the import password has to match the export one.
  void SetUp() override {
    std::string out;
    std::string d = quote(dir_.path());
    ASSERT_EQ(fixtures::run("cd " + d +
                                " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem"
                                " -days 30 -subj '/CN=Vellumark Test Signer'"
                                " && openssl pkcs12 -export -inkey key.pem -in cert.pem -out id.p12"
                                " -passout pass:test -name signer"
                                " && mkdir nss && certutil -N -d sql:nss --empty-password"
                                " && pk12util -i id.p12 -d sql:nss -W test",
                            &out),
              0)
        << out;
  }

  // Signs `in` into `out` with a new signature field; returns pdfsig's report on `out`.
  std::string sign(const std::filesystem::path& in, const std::filesystem::path& out,
                   const std::string& field = "Approval") {
    std::string nss = "sql:" + (dir_ / "nss").string();
    std::string text;
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a failed signing the report is still made.
    EXPECT_EQ(fixtures::run("pdfsig -nssdir " + quote(nss) + " -add-signature -nick signer"
                            " -new-signature-field-name " + field + " " + quote(in) + " " + quote(out), &text),
              0)
        << text;
    return report(out);
  }
  std::string report(const std::filesystem::path& pdf) {
    std::string text;
    // The exit status is ignored, so callers judge by the text alone, for unsigned files too. With
    // -nocert the certificate isn't validated, so a self-signed one doesn't matter.
    fixtures::run("pdfsig -nssdir " + quote("sql:" + (dir_ / "nss").string()) + " -nocert " + quote(pdf), &text);
    return text;
  }

  TempDir dir_;
};

TEST_F(SignedFiles, ASignedFileIsSeenAsSigned) {
  PdfBuilder b;
  b.add_page("0 g 10 10 50 50 re f", "");
  auto unsigned_pdf = dir_ / "unsigned.pdf";
  b.write(unsigned_pdf, /*object_streams=*/true);
  // Both tools must say no before signing, so the later yes can come only from the signature.
  EXPECT_NE(report(unsigned_pdf).find("does not contain any signatures"), std::string::npos);
  EXPECT_FALSE(has_digital_signatures(unsigned_pdf));

  auto signed_pdf = dir_ / "signed.pdf";
  std::string text = sign(unsigned_pdf, signed_pdf);
  EXPECT_NE(text.find("Signature #1"), std::string::npos) << text;
  EXPECT_NE(text.find("Signature Field Name: Approval"), std::string::npos) << text;
  EXPECT_NE(text.find("Signature is Valid"), std::string::npos) << text;
  EXPECT_TRUE(has_digital_signatures(signed_pdf));

  // Without /SigFlags the signature field alone still answers yes; pdfsig still finds it too
  // (the rewrite breaks the signed byte range, which detection does not look at).
  auto doc = fixtures::load(signed_pdf);
  // The handle refers to the dictionary inside `doc`, so removing the key here changes what is
  // written next.
  doc->getRoot().getKey("/AcroForm").removeKey("/SigFlags");
  auto no_flags = dir_ / "no-flags.pdf";
  vm_test::write(*doc, no_flags);
  EXPECT_NE(report(no_flags).find("Signature Field Name: Approval"), std::string::npos);
  EXPECT_TRUE(has_digital_signatures(no_flags));
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Stamps are added as an update after the signed bytes, so every signature still verifies;
// the new revision is honestly not covered by them.
TEST_F(SignedFiles, StampingKeepsEverySignatureValid) {
  for (bool object_streams : {false, true}) {
    SCOPED_TRACE(object_streams ? "cross-reference stream" : "table");
    PdfBuilder b;
    b.add_page("0 g 10 10 50 50 re f", "");
    b.write(dir_ / "plain.pdf", object_streams);
    sign(dir_ / "plain.pdf", dir_ / "once.pdf", "First");
    // Signing the signed file again gives twice.pdf two signatures, the first made over an earlier
    // revision.
    sign(dir_ / "once.pdf", dir_ / "twice.pdf", "Second");
    // Checked before stamping, so a signature found broken afterwards was broken by the stamp.
    ASSERT_EQ(count(report(dir_ / "twice.pdf"), "Signature is Valid"), 2u) << report(dir_ / "twice.pdf");

    model::SaveStamp stamp;
    stamp.template_id = "received";
    stamp.template_name = "RECEIVED";
    stamp.x = 100;
    stamp.y = 150;
    stamp.width = 150;
    stamp.height = 50;
    for (const char* file : {"once.pdf", "twice.pdf"}) {
      const auto out = dir_ / (std::string("stamped-") + file);
      EXPECT_TRUE(annotate::write_annotations(dir_ / file, out, {stamp}).empty());
      const std::string text = report(out);
      EXPECT_EQ(count(text, "Signature is Valid"), count(text, "Signature #")) << text;
      // pdfsig prints this for a signature that covers the whole file. After the stamp's update
      // none does, so finding it would mean nothing was appended.
      EXPECT_EQ(count(text, "Total document signed"), 0u) << text;
      // PDF y runs up and raster rows run down: on a page 300 high, the stamp's y from 150 to 200
      // becomes rows 100 to 150, with x from 100 to 250. The page's own square ends at x 60, so it
      // adds no ink here.
      EXPECT_GT(vm_test::render(out).ink(100, 300 - 200, 250, 300 - 150), 500) << file;
    }
  }
}

}  // namespace
}  // namespace pdf_engine::signature

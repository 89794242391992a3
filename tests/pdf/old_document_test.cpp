// Reading an old file to extend it: what is understood, what is refused,
// and hostile tables that must not take more than linear time or memory.
#include <gtest/gtest.h>

#include <string>

#include "pdf/document.h"

namespace {

// A classic file of one page built with exact offsets, its objects after
// header.
std::string classic(const std::string& pages_dict, const std::string& trailer_extra = {}) {
  std::string f = "%PDF-1.4\n";
  // An object's number is the size of this vector just after its offset is pushed, so the calls to
  // obj must stay in this order for the references "2 0 R" and "3 0 R" to name the right objects.
  std::vector<std::size_t> at;
  const auto obj = [&](const std::string& body) {
    at.push_back(f.size());
    f += std::to_string(at.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  obj("<< /Type /Catalog /Pages 2 0 R >>");
  obj(pages_dict);
  obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  const std::size_t xref = f.size();
  f += "xref\n0 4\n0000000000 65535 f\r\n";
  for (const std::size_t a : at) {
    char e[24];
    // Cross-reference entries have a fixed size of 20 bytes: ten digits, a space, five digits, a
    // space, the letter and CR LF.
    std::snprintf(e, sizeof e, "%010zu 00000 n\r\n", a);
    f += e;
  }
  f += "trailer\n<< /Size 4 /Root 1 0 R" + trailer_extra + " >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  return f;
}

const std::string kFlat = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";

TEST(PdfOldDocument, AClassicFileIsUnderstood) {
  vx::OldDocument old;
  const std::string f = classic(kFlat);
  EXPECT_EQ(vx::read_old_document(f, old), "");
  EXPECT_EQ(old.size, 4);
  EXPECT_EQ(old.root, 1);
  EXPECT_EQ(old.pages, 2);
  EXPECT_EQ(old.kids, std::vector<int>{3});
  EXPECT_EQ(old.length, static_cast<long long>(f.size()));
  EXPECT_EQ(old.xref, static_cast<long long>(f.find("xref\n")));
}

// Each case spoils one thing in a file that is otherwise readable, so the reason returned belongs
// to that one change. A /Count of 5 over a single kid, for instance, claims pages below that kid.
TEST(PdfOldDocument, WhatCannotBeExtendedIsRefused) {
  const std::string foreign = "its structure is not one this program can extend";
  struct Case {
    const char* name;
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {"a page tree of two levels", classic("<< /Type /Pages /Kids [3 0 R] /Count 5 >>"), foreign},
      {"a kid that is no page", classic("<< /Type /Pages /Kids [1 0 R] /Count 1 >>"), foreign},
      {"encrypted", classic(kFlat, " /Encrypt 9 0 R"), foreign},
      {"a /Prev pointing back at itself",
       [] {
         std::string f = classic(kFlat);
         // The first match is the table itself, since "startxref" comes later. The insertion goes
         // into the trailer, behind the table, so this offset stays right and /Prev leads back to
         // the table being read.
         const std::size_t xref = f.find("xref\n");
         f.replace(f.find(" >>\nstartxref"), 0, " /Prev " + std::to_string(xref));
         return f;
       }(),
       foreign},
      {"a subsection longer than the file",
       [] {
         std::string f = classic(kFlat);
         f.replace(f.find("0 4\n"), 4, "0 999999999\n");
         return f;
       }(),
       foreign},
      {"a size beyond the file", [] {
         std::string f = classic(kFlat);
         // This is the largest 32-bit signed value, against a table of four entries: a reader that
         // reserved memory by /Size alone would ask for gigabytes.
         f.replace(f.find("/Size 4"), 7, "/Size 2147483647");
         return f;
       }(), foreign},
      {"trailing bytes after the end", classic(kFlat) + "garbage\n",
       "it is cut off (no cross-reference table at its end)"},
  };
  for (const Case& c : cases) {
    vx::OldDocument old;
    EXPECT_EQ(vx::read_old_document(c.bytes, old), c.why) << c.name;
  }
}

}  // namespace

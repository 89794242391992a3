// Printgraph control: environment, paper sizes, file naming, the printer
// parameter accessors and the option string.
#pragma once

#include <string>

namespace vx {

// Environment.
const char* env_method();
int env_horizontal();
int env_laserjet_dpi();
int env_onefile();
const char* env_laserjet_print_command();

// Paper sizes and PCL page size codes.  Names are matched without regard to
// case; ljcode_to_paper writes at most kPaperNameSize bytes into name.
inline constexpr int kPaperNameSize = 10;
int paper_to_ljcode(const char* name, int& code);
int ljcode_to_paper(int code, char* name);

// The area a LaserJet prints on for a page size code, in 300 dpi dots, the
// long side across in landscape; null for a code it has no size for.
struct PrintableArea {
  int portrait_w = 0, portrait_h = 0;
  int landscape_w = 0, landscape_h = 0;
};
const PrintableArea* printable_area(int code);

// File naming.  mktempx changes the template in place and returns it (or an
// empty string); mktempseq returns the first free name, or an empty string.
// Both only make names: the caller opens the file exclusively.
char* mktempx(char* templ);
std::string mktempseq(const char* templ, int& seq);

int VX_isyes(const char* s);
int ps_optchange(int v);

// Accessors of the current printer parameters.
int PrSetMethod(const char* name);
const char* PrGetMethod();
const char* PrGetLaserJetCommand();
const char* PrGetPostScriptCommand();
const char* PrGetOutputFilename();
const char* PrGetOutputTempfilename();
int PrGetLandscapeMode();
int PrGetOnefile();
int PrGetPrintFiles();
int PrGetRasters();
const char* PrGetPapersize();
int PrGetPrintgraphFlag();
int PrGetEjectOp();

// Option string and the single save slot.
int pparms(const char* options);
void save_pparms();
void restore_pparms();
void print_pparms();

}  // namespace vx

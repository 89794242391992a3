// Placeholders until printgraph control is written.
#include "printer/printer.h"

namespace vx {

// Gives null whatever the environment holds; the integer readers below answer -1, the value
// store_unless_unset takes as no setting.
const char* env_method() { return nullptr; }
int env_horizontal() { return -1; }
int env_laserjet_dpi() { return -1; }
int env_onefile() { return -1; }
const char* env_postscript_print_command() { return nullptr; }
const char* env_laserjet_print_command() { return nullptr; }
int paper_to_inches(const char*, float&, float&) { return 0; }
// Leaves code untouched, so a caller has to initialise it before reading it back.
int paper_to_ljcode(const char*, int&) { return 0; }
int ljcode_to_paper(int, char*) { return 0; }
// Returns the caller's own pointer, null included, with the template text unchanged.
char* mktempx(char* templ) { return templ; }
// An empty result means no free name; seq keeps its value.
std::string mktempseq(const char*, int&) { return {}; }
int VX_isyes(const char*) { return 0; }
void VX_dumpbuf(int, const char*, const void*, int) {}
int ps_optchange(int v) { return v; }
// store_words takes 0 as acceptance, so it keeps any non-empty method word while PrGetMethod still
// answers postscript.
int PrSetMethod(const char*) { return 0; }
const char* PrGetMethod() { return "postscript"; }
const char* PrGetPrinterType() { return nullptr; }
int PrSetCommand(const char*) { return 0; }
int PrSetLaserJetCommand(const char*) { return 0; }
int PrSetPostScriptCommand(const char*) { return 0; }
// Not null, because print_pparms passes this result straight to a %s conversion.
const char* PrGetLaserJetCommand() { return ""; }
const char* PrGetPostScriptCommand() { return ""; }
int PrSetOutputFilename(const char*) { return 0; }
int PrSetOutputTempfilename(const char*) { return 0; }
const char* PrGetOutputFilename() { return ""; }
const char* PrGetOutputTempfilename() { return ""; }
int PrSetLandscapeMode() { return 0; }
int PrSetPortraitMode() { return 0; }
int PrSetLandscapeFlag(int) { return 0; }
int PrGetLandscapeMode() { return 1; }
int PrSetOneOutputFile() { return 0; }
int PrSetTempOutputFiles() { return 0; }
int PrSetOnefileFlag(int) { return 0; }
int PrGetOnefile() { return -1; }
int PrSetPrintFiles() { return 0; }
int PrSetDontPrintFiles() { return 0; }
int PrSetPrintFilesFlag(int) { return 0; }
int PrGetPrintFiles() { return -1; }
int PrSetMaximize() { return 0; }
int PrSetDontMaximize() { return 0; }
int PrSetMaximizeFlag(int) { return 0; }
int PrGetMaximize() { return -1; }
int PrSetRasters(int) { return 0; }
int PrGetRasters() { return 75; }
int PrSetPapersize(const char*) { return 0; }
const char* PrGetPapersize() { return ""; }
int PrSetPrintgraphFlag(int) { return 0; }
int PrGetPrintgraphFlag() { return 1; }
int PrSetEjectOp(int) { return 0; }
int PrGetEjectOp() { return 0; }
// 0 says that no option was applied, the same answer the full parser gives for null or for too few
// words.
int pparms(const char*) { return 0; }
void save_pparms() {}
void restore_pparms() {}
void print_pparms() {}
// Hands options to to_printer, which discards them, and returns 0 regardless.
int zsavez(const char* options) {
  to_printer(options);
  return 0;
}
void to_printer(const char*) {}

}  // namespace vx

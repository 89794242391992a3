/*
 * Takes one output file from a name to a delivered result, with the back-end's strings and
 * templates supplied by its OutputKind. Opening may rewrite the caller's name, and finishing
 * closes the file before anything is printed or reported as made.
 */
#include "printer/output_job.h"

#include "core/diag.h"
#include "printer/printer.h"

namespace vx {

void announce_output(const OutputKind& kind) { dmstat(kind.starting); }

std::string generated_output_name(const OutputKind& kind, const char* sequence, int& counter) {
  const char* numbered = sequence != nullptr ? sequence : kind.sequence;
  if (numbered != nullptr) {
    std::string name = mktempseq(numbered, counter);
    if (!name.empty()) return name;
  }
  // The template is copied because mktempx is handed a writable buffer, and the kind's text must
  // stay intact for the next name.
  std::string unique = kind.unique;
  return mktempx(unique.data());
}

bool open_job_output(OutputFile& out, const OutputKind& kind, std::string& name, OpenHow how,
                     const NameSource& another, const std::string& own) {
  // Holds name by reference, so numbered /tmp candidates follow a replacement that next has stored
  // there.
  const TmpCandidate in_tmp = [&kind, &name](int attempt) {
    if (kind.tmp_names == TmpNames::Numbered) return numbered_name("/tmp/" + name, attempt);
    std::string unique = std::string("/tmp/") + kind.unique;
    return std::string(mktempx(unique.data()));
  };
  const NameSource next = another ? NameSource([&another, &name] { return name = another(); })
                                  : NameSource();
  return open_output(out, name, how, kind.fallback, in_tmp, own, next);
}

bool finish_output(OutputFile& out, const OutputKind& kind, const std::string& file,
                   const std::string& command, const Settle& settle) {
  bool complete = close_output(out, file);
  // Called even after a failed close; its answer replaces the close's result and alone decides
  // delivery.
  if (settle) complete = settle(complete);
  if (complete) deliver_output(file, command, kind.print);
  return complete;
}

void report_abandoned(const std::string& file, bool left_as_it_was) {
  dmerro(dmfmt(left_as_it_was ? "Printgraph abandoned: \"%s\" is left as it was."
                              : "Printgraph abandoned: \"%s\" is incomplete.",
               file.c_str()));
}

}  // namespace vx

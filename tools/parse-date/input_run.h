// One run over what parse-date was given: the INPUT arguments, the -f files
// in order (each rewritten where it is under -i), or standard input.
#ifndef PARSE_DATE_INPUT_RUN_H
#define PARSE_DATE_INPUT_RUN_H

#include <string>
#include <vector>

#include "input_source.h"
#include "line_processor.h"
#include "line_reader.h"
#include "options.h"
#include "output_sink.h"
#include "run_formats.h"
#include "zone_placement.h"

namespace parse_date {

// The exit status: 0 all parsed, 1 some failed, 3 a file unread or not
// rewritten, output unwritten or memory short.
int runInputs(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
              const Window& window);

// A line the reader handed over, whole or too long (`result`), to the
// processor; under --rewrite a line too long is passed through in pieces.
void handOver(LineProcessor& processor, LineReader& lines, LineReader::Result result,
              std::string& line, std::string& piece, InputLabel where, bool rewrite);

// "cannot ACTION NAME: ERROR" on standard error, after what `out` holds so
// that a shared terminal shows both in order.
void reportInputError(OutputSink& out, const char* action, const InputSource& source,
                      const std::string& error);

// "name:" before each printed line: -H, or --merge of several inputs; never
// before a JSON record, which names its file.
std::string linePrefix(const Options& options, const InputSource& source);
std::string linePrefix(const Options& options, const std::string& name);

// The -q summary, then the exit status: `inputLost` when an input could
// not be read to its end, `someFailedWhole` when one had no FORMAT that
// fits (-F auto) or the histogram was refused.
int finalStatus(const Options& options, const Counts& counts, unsigned long long outOfOrder,
                bool inputLost, bool someFailedWhole);

} // namespace parse_date

#endif // PARSE_DATE_INPUT_RUN_H

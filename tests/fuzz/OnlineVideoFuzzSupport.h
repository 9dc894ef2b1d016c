// What the online-video targets share. The analysers reach the network only through the fetch
// function: here it answers from the fuzz input or from fixed documents, and every analysis that
// ends without refusing must give what the records and the downloader can take.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Analysis.h"

namespace vantrel::fuzz::online {

// Every fetch is answered with what `answer` gives for the address, cut to the range asked for;
// nullopt answers 404.
void answerFetches(std::function<std::optional<std::string>(const std::string& url)> answer);

// Runs the analysis: a refusal (AnalysisError) is fine; any other exception, or a result with
// no stream, too many streams or parts, or a stream without codec, container, size or a quality
// of "audio" or a height, fails the target.
void checkAnalysis(const std::function<onlinevideo::Analysis()>& analyse);

}  // namespace vantrel::fuzz::online

#pragma once

#include <string>
#include <vector>

// Every answer that differs from a well-formed sample in one place: each value in turn (the root,
// every member, every element, and the same inside texts that hold a JSON object or array
// themselves) replaced by each value of another kind, among them integers beyond 64 bits.
std::vector<std::string> AnswerMutations(const std::string& sampleJson);

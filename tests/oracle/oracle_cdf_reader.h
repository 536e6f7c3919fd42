// Test-only reference copy of the straightforward CDF reader, kept to prove that the fast
// reader gives the same packages, stacks, sections and result codes.
#ifndef RTPLAN_TESTS_ORACLE_ORACLE_CDF_READER_H
#define RTPLAN_TESTS_ORACLE_ORACLE_CDF_READER_H

#include <string>
#include <vector>

#include "model/package.h"
#include "model/section.h"
#include "model/software_stack.h"

namespace rtplan::oracle {

// The contract of formats::ReadCdfFile, read by searching the text afresh for every
// element and attribute.
int ReadCdfFile(const std::string& path, std::vector<model::Package>& packages,
                std::vector<model::SoftwareStack>& stacks, std::vector<model::Section>& sections);

}  // namespace rtplan::oracle

#endif  // RTPLAN_TESTS_ORACLE_ORACLE_CDF_READER_H

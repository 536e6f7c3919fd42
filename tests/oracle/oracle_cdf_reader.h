// SPDX-License-Identifier: Apache-2.0
// Test-only reference copy of the straightforward CDF reader, kept to prove that the fast
// reader gives the same packages, stacks, sections and result codes.
#ifndef RTPLAN_TESTS_ORACLE_ORACLE_CDF_READER_H
#define RTPLAN_TESTS_ORACLE_ORACLE_CDF_READER_H

#include <string>
#include <vector>

#include "formats/cdf_reader.h"
#include "model/result_code.h"

namespace rtplan::oracle {

// The contract of formats::ReadCdfFile, read by searching the text afresh for every
// element and attribute.
model::ResultCode ReadCdfFile(const std::string& path, formats::CdfContent& content,
                              formats::StackImages images = formats::StackImages::Checked);

}  // namespace rtplan::oracle

#endif  // RTPLAN_TESTS_ORACLE_ORACLE_CDF_READER_H

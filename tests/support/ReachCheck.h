#pragma once
// A long list read from anywhere (PagedSql::reach) against its own whole statement.
#include "core/PagedSql.h"

#include <gtest/gtest.h>

// Whether every kind of read of `list` gives the rows of its whole statement (list.rows)
// at their places: backwards from the end and from a key, between two keys, with rows
// skipped and a limit, the keys alone by their place, forwards and backwards; and, when the
// totals count the rows (countField), whether they count them all.
::testing::AssertionResult ReachesAsListed(const PagedSql& list);

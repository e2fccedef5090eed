/*
 * Builds the match table, taking over the shared subject and the flat span list.
 */
#include "MatchCollection.h"

MatchCollection::MatchCollection(std::shared_ptr<const std::u16string> subject, int groupCount,
                                 std::vector<std::uint32_t> spans)
    : subject_(std::move(subject)), groupCount_(groupCount), spans_(std::move(spans)) {}

#include "views/desktop/DetachedQueries.h"

namespace qelm {

DetachedQueries::DetachedQueries(QObject* parent) : QObject(parent) {}

DetachedQueries::~DetachedQueries() = default;

}  // namespace qelm

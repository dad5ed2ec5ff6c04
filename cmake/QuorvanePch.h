// Headers nearly every translation unit includes, compiled once per target. Each Qt group is taken
// only when the target links that module (Qt defines QT_<MODULE>_LIB for it), so a library never
// sees a module it does not link.
#pragma once
// Treated as a system header, so warnings that GCC raises inside the standard headers (false
// positives it otherwise suppresses there) stay out of our build.
#pragma GCC system_header

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifdef QT_CORE_LIB
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#endif

// Screens include these anyway; libraries without widgets stay on the small set above.
#ifdef QT_WIDGETS_LIB
#include <QtGui/QPainter>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#endif

#pragma once

#include "Vault.h"

#include <QCoroTask>
#include <QString>

// Makes the still shown for a take: the movie's first frame, upright, fitted inside 480 × 270 without being
// enlarged, as a JPEG of quality 0.72, sealed into the take's folder in the vault. The work runs on the
// thread pool. A frame that cannot be decoded is a MediaError and a refusal of the vault passes up; a JPEG
// encoder that fails leaves the take without a still and reports nothing. The movie is only read.
QCoro::Task<void> saveVideoThumbnail(QString file, QString id, Vault vault);

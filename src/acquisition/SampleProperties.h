// The sample description every acquisition embeds and stores with its base block:
// sample number, angle and comment.
#pragma once

#include "platform/Archive.h"

#include <QString>

#include <cstdint>

class CSampleProperties : public platform::CObject {
    DECLARE_SERIAL_CLASS(CSampleProperties)
public:
    CSampleProperties() = default;
    CSampleProperties(const CSampleProperties& other) = default;
    CSampleProperties& operator=(const CSampleProperties& other) = default;

    // Block: int version 0 (read and ignored), int number, float angle, string comment.
    void Serialize(platform::CArchive& ar) override;

    int32_t m_nNumber = 0; // sample number
    float m_fAngle = 0.0f; // sample angle
    QString m_strComment;
};

// One part of an automation acquisition's save-file name: which text it adds and whether
// it is included. Also the names of the eleven kinds as schedule files and dialogs show them.
#pragma once

#include <QString>

enum SaveFileComponentType {
    SAVE_FILE_COMPONENT_BASE_FILE_NAME = 0,
    SAVE_FILE_COMPONENT_ACQUISITION_INDEX = 1,
    SAVE_FILE_COMPONENT_COMMENT = 2,
    SAVE_FILE_COMPONENT_CUSTOMER_ID = 3,
    SAVE_FILE_COMPONENT_CUSTOMER_NAME = 4,
    SAVE_FILE_COMPONENT_SAMPLE_ID = 5,
    SAVE_FILE_COMPONENT_SAMPLE_INDEX = 6,
    SAVE_FILE_COMPONENT_SAMPLE_COMMENT = 7,
    SAVE_FILE_COMPONENT_SAMPLE_ANGLE = 8,
    SAVE_FILE_COMPONENT_DATE = 9,
    SAVE_FILE_COMPONENT_TIME = 10,
    SAVE_FILE_COMPONENT_COUNT = 11
};

// "Base File Name" ... "Time"; an unknown type gives an empty text.
QString SaveFileComponentTypeToName(int type);
// The type of a name (compared exactly); any other name gives 0.
int SaveFileComponentNameToType(const QString& name);

class CAutomationSaveFileComponent {
public:
    CAutomationSaveFileComponent(int type = SAVE_FILE_COMPONENT_BASE_FILE_NAME, bool include = false)
        : m_nType(type), m_bInclude(include)
    {
    }

    int m_nType;
    bool m_bInclude;
};

/*
 * Writes a Config_Record into two sections of an INI file, one key per value, in a fixed order.
 * The "ECU" section gets only the three identity strings. The "CFG" section gets the configuration
 * numbers, plus booleans taken from single bits of two of those bytes.
 */
#include "records/Config_Record.h"

#include "platform/IniFile.h"

namespace qn {

void writeEcuSection(IniFile &ini, const Config_Record &c)
{
    const QString s = QStringLiteral("ECU");
    ini.writeString(s, QStringLiteral("Name"), c.ECU_Name);
    ini.writeString(s, QStringLiteral("Version"), c.ECU_Version);
    ini.writeString(s, QStringLiteral("Date"), c.ECU_Date);
}

void writeConfigSection(IniFile &ini, const Config_Record &c)
{
    const QString s = QStringLiteral("CFG");
    ini.writeInteger(s, QStringLiteral("Pressure_1_Bar"), c.Pressure_1_Bar);
    ini.writeInteger(s, QStringLiteral("Switch_byte_1"), c.Switch_byte_1);
    ini.writeInteger(s, QStringLiteral("Switch_byte_2"), c.Switch_byte_2);
    ini.writeInteger(s, QStringLiteral("Switch_byte_3"), c.Switch_byte_3);
    ini.writeInteger(s, QStringLiteral("Switch_byte_4"), c.Switch_byte_4);
    ini.writeInteger(s, QStringLiteral("RPM_Source"), c.RPM_Source);
    ini.writeInteger(s, QStringLiteral("RPM_Div"), c.RPM_Div);
    ini.writeInteger(s, QStringLiteral("GI_Div"), c.GI_Div);
    ini.writeInteger(s, QStringLiteral("GLS_Type"), c.GLS_Type);
    ini.writeInteger(s, QStringLiteral("GLS_Options"), c.GLS_Options);
    // GLS_Invert repeats bit 0x01 of GLS_Options, which is already written whole just above.
    ini.writeBool(s, QStringLiteral("GLS_Invert"), hasBits(c.GLS_Options, 0x01));
    ini.writeBool(s, QStringLiteral("CNP_Fuel_Calc"), c.CNP_Fuel_Calc);
    ini.writeInteger(s, QStringLiteral("SWL_Etalon"), c.SWL_Etalon);
    // Only positions 1..5 are written, as keys GLS_Pos_1..GLS_Pos_5; index 0 of GLS_Position is
    // never stored.
    for (int i = 1; i <= 5; ++i)
        ini.writeInteger(s, QStringLiteral("GLS_Pos_%1").arg(i), c.GLS_Position[size_t(i)]);
    ini.writeInteger(s, QStringLiteral("Cut_Off_Flags"), c.Cut_Off_Flags);
    ini.writeInteger(s, QStringLiteral("Gas_TPS_Factor"), c.Gas_TPS_Factor);
    ini.writeInteger(s, QStringLiteral("CNP_Diesel_M4_In"), c.CNP_Diesel_M4_In);
    // These three keys each repeat one bit of Cut_Off_Flags, written above. For example,
    // Cut_Off_Flags 0x30 gives 1, 1 and 0.
    ini.writeBool(s, QStringLiteral("CNP_Diesel_M4_On"), hasBits(c.Cut_Off_Flags, 0x10));
    ini.writeBool(s, QStringLiteral("CNP_Km_Hour_On"), hasBits(c.Cut_Off_Flags, 0x20));
    ini.writeBool(s, QStringLiteral("Gas_Speed_Factor"), hasBits(c.Cut_Off_Flags, 0x80));
}

} // namespace qn

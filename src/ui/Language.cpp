/*
 * Holds the program's built-in text keys with their English texts, and overlays them with the
 * texts of a language file. tables() builds the key list and its lookup hashes once, from
 * BuiltInList. build() chooses the language (from the system on a first run), reads the LNG
 * section of its .lng file and replaces texts by key index. LoadLanguageTables and
 * FreeLanguageTables keep or drop the built texts, and text() builds them for a single call when
 * none are kept. ReadyStrings caches a fixed set of texts in fields, filled through ReadyTable and
 * refreshed by RefreshReadyStrings; Session keeps the tables built for one scope.
 */
#include "ui/Language.h"

#include "platform/IniFile.h"
#include "platform/SafeName.h"
#include "ui/STS_Record.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <array>
#include <utility>

namespace qn {

namespace {

// One entry of the built-in list; its index in BuiltInList is the index used by every text table.
struct BuiltIn {
    const char *key;
    const char *english; // nullptr: the key is its own text
};

// The order is fixed: language files and the tables follow it.
constexpr BuiltIn BuiltInList[] = {
    {"Settings", nullptr}, {"Connection", nullptr}, {"Language", nullptr}, {"Style", nullptr},
    {"Font", nullptr}, {"Size", nullptr}, {"Color", nullptr}, {"About", nullptr},
    {"Bluetooth", nullptr}, {"Software", nullptr}, {"Firmware", nullptr}, {"Yes", nullptr},
    {"No", nullptr}, {"Diesel", nullptr}, {"Gas", nullptr}, {"Automat", nullptr},
    {"Cancel", nullptr}, {"Set", nullptr}, {"Name", nullptr}, {"Version", nullptr},
    {"Date", nullptr}, {"Minimum", nullptr}, {"Small", nullptr}, {"Medium", nullptr},
    {"Large", nullptr}, {"Maximum", nullptr}, {"Minimal", nullptr}, {"Low", nullptr},
    {"Middle", nullptr}, {"High", nullptr}, {"Maximal", nullptr}, {"General", nullptr},
    {"Editor", nullptr}, {"Power", nullptr}, {"Page", nullptr}, {"Left", nullptr},
    {"Center", nullptr}, {"Right", nullptr}, {"Type", nullptr}, {"Form", nullptr},
    {"Quantity", nullptr}, {"Data", nullptr}, {"Addition", nullptr}, {"Delete", nullptr},
    {"Configuration", nullptr}, {"Device", nullptr}, {"Clear", nullptr}, {"Current", nullptr},
    {"Reference", nullptr}, {"Condition", nullptr}, {"Detonation", nullptr}, {"Speed", nullptr},
    {"Individual", nullptr}, {"Arrangement", nullptr}, {"Default", nullptr}, {"Save", nullptr},
    {"Load", nullptr}, {"Averaging", nullptr}, {"Sensitivity", nullptr}, {"Change", nullptr},
    {"Start", nullptr}, {"Stop", nullptr}, {"Show", nullptr}, {"Scale", nullptr},
    {"Oscilloscope", nullptr}, {"Logo", nullptr}, {"Create", nullptr}, {"Grid", nullptr},
    {"Measurer", nullptr}, {"Yardstick", nullptr}, {"Drives", nullptr},

    {"DIM_RPM", "rpm"},
    {"DIM_H", "h"},
    {"DIM_L", "l"},
    {"DIM_ms", "ms"},
    {"DIM_sec", "sec"},
    {"DIM_Bar", "Bar"},
    {"DIM_Volt", "Volt"},
    {"DIM_km_H", "km/h"},
    {"DIM_L_m3_H", "L(m3)/h"},
    {"DIM_L_m3_100km", "L(m3)/100km"},
    {"DIM_Money", "Money"},
    {"Connect_Auto", "Connect automatically"},
    {"Connect_BGnd", "Move to background when the link is lost"},
    {"Connect_Type", "Connection type"},
    {"Not_Connect", "No connect"},
    {"Not_Paired", "No paired"},
    {"ComPort", "COM port"},
    {"Start_Scanning", "Start scanning"},
    {"Progress_Scanning", "Scanning ..."},
    {"Complete_Scanning", "Scan complete"},
    {"Progress_Pairing", "Pairing ..."},
    {"Error_Pairing", "Pairing error"},
    {"Complete_Pairing", "Pairing completed"},
    {"Turned_On", "Turned on"},
    {"Turned_Off", "Turned off"},
    {"Basic_Classic", "Basic, classic"},
    {"Basic_ProgressBar", "Basic, progress bars"},
    {"Big_Classic", "Big, classic"},
    {"Big_ProgressBar", "Big, progress bars"},
    {"Switch_Mode", "Switch Mode"},
    {"Set_All", "Set to all"},
    {"Averaging_Short", "Averag"},
    {"Select_Object", "Select object"},
    {"Enter_File_Name", "Enter file name"},
    {"Optimal_Mode", "Optimal mode"},
    {"Full_Screen", "Full screen"},
    {"File_Name", "File name"},
    {"File_Not_Exists", "File does not exist"},
    {"File_Exists", "File already exists"},
    {"GEN_Data", "General data"},
    {"RPM", "R.P.M."},
    {"Temperature_Vaporize", "Vaporizer temperature"},
    {"Temperature_Gas", "Gas temperature"},
    {"Temperature_Couple", "Thermocouple temperature"},
    {"Temperature_ECU", "ECU temperature"},
    {"Pressure_Vaporizer", "Vaporizer pressure"},
    {"Pressure_Collector", "Manifold pressure"},
    {"Pressure_Differential", "Differential pressure"},
    {"Battery_Voltage", "Battery voltage"},
    {"Gas_Level", "Gas level"},
    {"Fuel_Consumption", "Fuel consumption"},
    {"Fuel_Consump_Gas", "Gas consumption"},
    {"Fuel_Consump_DG", "Diesel consumption on gas"},
    {"Fuel_Consump_DD", "Diesel consumption on diesel"},
    {"Fuel_Cost_MG", "Mode gas. Fuel cost"},
    {"Fuel_Cost_MD", "Mode diesel. Fuel cost"},
    {"Work_On_Gas", "Operating time on gas"},
    {"Work_On_Diesel", "Operating time on diesel"},
    {"T.Vaporizer", "T vaporizer"},
    {"T.Gas", "T gas"},
    {"T.Couple", "T thermocouple"},
    {"T.Inside", "T ECU"},
    {"P.Vaporizer", "P vaporizer"},
    {"P.Collector", "P manifold"},
    {"P.Differential", "P differential"},
    {"F.MDD", "Diesel on diesel"},
    {"F.MDG", "Diesel on gas"},
    {"F.CMG", "Cost on gas"},
    {"F.CMD", "Cost on diesel"},
    {"W.On_Gas", "Hours on gas"},
    {"W.On_Diesel", "Hours on diesel"},
    {"MSG_Are_You_Sure", "Are you sure ?"},
    {"MSG_Old_Version", "This program does not support this device and will be closed. Update the "
                        "version of the software in the device."},
    {"MSG_NotPaired_Devices", "The selected device is not paired"},
    {"MSG_Connect_Start", "Connecting to device"},
    {"MSG_Connect_Failed", "Failed to connect to device"},
    {"MSG_Connect_Successful", "Connection to device successful"},
    {"MSG_Connect_Interrupt", "Connection interrupted"},
    {"MSG_ERR_ComPort", "COM port error"},
    {"MSG_Close_Program", "The program closes"},
    {"MSG_RequestPermissions", "You need to grant all required permissions for the app to be able "
                               "scan new bluetooth devices!"},
    {"MSG_Cannot_Save_File", "Cannot save file !"},
    {"MSG_GEN_Save_Location", "Save the current general data location?"},
    {"MSG_GEN_Saved_Location", "The current general data location has been saved."},
    {"MSG_GEN_Cleaning", "All output data will be destroyed. Are you sure ?"},
    {"MSG_GEN_FitScreen", "Forms of output data will be enlarged to full screen"},
    {"MSG_OSC_Save", "Save oscilloscope data to file"},
    {"MSG_OSC_Saved", "The oscilloscope data is saved in"},
    {"COL_Msg_Action", "Message - action in progress"},
    {"COL_Msg_Complite", "Message - action completed"},
    {"COL_Msg_Warning", "Message - warning"},
    {"COL_Msg_Error", "Message - error"},
    {"COL_RC_Gas", "Remote Control - Gas"},
    {"COL_RC_Petrol", "Remote Control - Diesel"},
    {"COL_RC_LowLevel", "Remote Control - Low level"},
    {"COL_RC_Led_Off", "Remote Control - LED off"},
    {"COL_Max_CurrData", "Maximum marker"},
    {"COL_OMR_Optimal", "Optimal mode - optimal range"},
    {"COL_OMR_Over", "Optimal mode - out of range"},
    {"COL_OMR_CurrOptim", "Optimal mode - current value in range"},
    {"COL_OMR_CurrOver", "Optimal mode - current value out of range"},
    {"IND_Engine_on", "Engine on"},
    {"IND_Engine_off", "Engine off"},
    {"IND_Low_pressure", "Low pressure"},
    {"IND_Normal_pressure", "Normal pressure"},
    {"IND_Not_Save_Data", "Set idle run"},
    {"IND_Save_Data", "Data saved"},
    {"IND_Preheating", "Preheating injectors"},
    {"IND_Cruise", "Cruise control mode"},
    {"IND_Cut_Off", "Cut-Off mode"},
    {"EDT_Long_Name", "Long name"},
    {"EDT_Short_Name", "Short name"},
    {"EDT_Current_Data", "Current value"},
    {"EDT_Min_Data", "Minimum value"},
    {"EDT_Max_Data", "Maximum value"},
    {"EDT_Bar_Horizontal", "Horizontal bar"},
    {"EDT_Bar_Vertical", "Vertical bar"},
    {"EDT_Rect_Horizontal", "Horizontal peak bar"},
    {"EDT_Rect_Vertical", "Vertical peak bar"},
    {"EDT_Oscilloscope", "Trend graph"},
    {"EDT_Optimal_Mode", "Optimal mode gauge"},
    {"EDT_Osc_Diagram", "Oscilloscope diagram"},
    {"EDT_Osc_Line", "Ruled background"},
    {"EDT_Osc_Scale", "Scale"},
    {"EDT_Osc_Btn", "Scale button"},
    {"EDT_Osc_Expand", "Expand button"},
    {"EDT_Osc_Squeeze", "Squeeze button"},
    {"EDT_Osc_Track", "Track bar"},
    {"EDT_Osc_Start", "Start button"},
    {"EDT_Osc_Load", "Load button"},
    {"EDT_Osc_Show", "Show button"},
    {"CFG_LOG_file", "Setting LOG file"},
    {"CFG_LOG_Save", "Writing to file"},
    {"CFG_LOG_Frequency", "File recording frequency"},
    {"CFG_Fuel_Calc", "Fuel consumption calculator"},
    {"CFG_FCC_Speed", "TPS1 at a speed of 100 km/h, V"},
    {"CFG_FCC_RPM", "RPM at a speed of 100 km/h"},
    {"CFG_FCC_Cost", "Cost of 1 liter (m3)"},
    {"CFG_FCC_Active", "Fuel consumption calculator configured"},
    {"CFG_FCC_Not_Active", "Fuel consumption calculator not configured. Customize?"},
    {"CFG_FCC_Not_Defined", "Fuel consumption calculator status not defined."},
    {"CFG_FCC_CNP_Diesel_M4_1", "Diesel consumption data received from the CAN bus from the device"},
    {"CFG_FCC_CNP_Diesel_M4_2", "supplied to the TPS input and work in the fuel consumption calculator"},
    {"CFG_SWL_Sensor", "Software level sensor"},
    {"CFG_SWL_Time", "Total time of injectors in hours"},
    {"CFG_SWL_Off", "Software level sensor not installed"},
    {"CFG_SWL_WaitSet", "Waiting for reference measurement to start"},
    {"CFG_SWL_Collect", "Reference measurement"},
    {"CFG_SWL_WaitJob", "Waiting to start working mode"},
    {"CFG_SWL_Working", "Working mode"},
    {"CFG_PHL_Sensor", "Gas level sensor"},
    {"CFG_PHL_Show_Dim", "Gas level in"},

    // Messages of this program's own, after the list the language files of the ECU fitters have
    // carried from the start: their places above stay as they are.
    {"MSG_CFG_Not_Confirmed", "Not confirmed by the ECU"},
    {"MSG_EDT_Not_Saved", "The changes to this object are not saved. Save them?"},
    {"MSG_EDT_Page_Full", "The page holds 50 objects, as many as it can: the object stays where it was."},
    {"MSG_Layout_Full", "The layout holds 50 objects, as many as it can: no object can be added."},
    {"MSG_GEN_Load_Nothing", "The current layout is kept: no dashboard object can be read from"},
    {"MSG_OSC_Continued", "The recording's file is gone; the recording goes on in"},
    {"MSG_Log_Folder_In_Use", "Another program is logging into the folder"},

    // Without a Bluetooth adapter: the connection form's rows and the settings menu's detail.
    {"BT_No_Adapter", "Not available: no Bluetooth adapter"},
    {"BT_No_Adapter_Short", "not available (no adapter)"},

    // The About box's contact lines that are words, not names.
    {"ABT_Company", "The QN Diag project"},
    {"ABT_Credit", "Free software, GNU GPL 3 or later"},
    {"ABT_Phone", "Tel."},
    {"ABT_Mail", "E-mail"},

    // A style file that cannot be used, and why (%1 the style or the file, %2 the reason).
    {"MSG_Style_Fallback", "Style \"%1\" cannot be used: %2. The platform look is shown."},
    {"MSG_Style_Not_Sheet", "it is not a style sheet (%1)"},
    {"MSG_Name_Not_File", "the name cannot be a file name"},
    {"MSG_File_Missing", "%1 does not exist"},
    {"MSG_File_Unreadable", "%1 cannot be read"},
    {"MSG_File_Empty", "%1 is empty"},
    {"MSG_File_Not_Text", "%1 is not a text file"},
    {"MSG_Style_Malformed", "%1 is not a valid style sheet"},
    {"MSG_Style_Too_Large", "%1 is too large for a style sheet"},

    // A recording that cannot be shown; the temperature table missing or short.
    {"MSG_OSC_Cannot_Show", "Cannot show %1: %2"},
    {"MSG_Temperature_Missing", "Temperature file not exists"},
    {"MSG_Temperature_Short", "Temperature file too short: %1 of %2 entries"},

    // The words of the font style: the style list, and the font form's detail (which writes
    // underline its own way).
    {"FNT_Regular", "Regular"},
    {"FNT_Bold", "Bold"},
    {"FNT_Italic", "Italic"},
    {"FNT_Underline", "Underline"},
    {"FNT_StrikeOut", "StrikeOut"},
    {"FNT_Style_UnderLine", "UnderLine"},

    // A settings or layout file that cannot be read, and a data folder another window uses.
    {"MSG_File_Damaged_Kept", "A file that cannot be read has been set aside as"},
    {"MSG_File_Damaged_Left", "A file that cannot be read is left unchanged and will not be overwritten:"},
    {"MSG_Folder_In_Use", "Another window of the program uses this data folder: settings and layout changes made in "
                          "this window are not saved."},

    // A connection that failed for want of a device, and where to choose one.
    {"MSG_Connect_No_Device", "Failed to connect: no device found. Choose the port or the device in "
                              "Settings (\u2261) \u2192 Connection."},
    // The statistics and the picture of a shown recording (the diagram's context menu).
    {"OSC_Statistics", "Statistics"},
    {"OSC_Mean", "Mean"},
    {"OSC_No_File_Shown", "Load a recording to see its statistics"},
    {"OSC_Save_Picture", "Save picture"},
    {"OSC_Save_Picture_Large", "Save picture, twice the size"},
    {"MSG_OSC_Picture_Saved", "Picture saved"},
};

// Number of built-in keys; each texts vector that build() fills has exactly this many entries.
constexpr int BuiltInCount = int(std::size(BuiltInList));
// The long-standing list and its order, then the program's own additions.
constexpr int LongStandingCount = 223;
// Any entry added to or removed from BuiltInList stops the build until these counts are changed
// with it.
static_assert(BuiltInCount == LongStandingCount + 41);

// Lookup tables built from BuiltInList; keys and texts share its order, and both hashes map a key
// to its index.
struct Tables {
    QStringList keys;
    QStringList texts;
    QHash<QString, int> exact;  // key as written
    QHash<QString, int> folded; // key in lower case
};

const Tables &tables()
{
    // Built once, on the first call, by a function-local static initialiser, and then shared
    // read-only.
    static const Tables t = [] {
        Tables out;
        out.keys.reserve(BuiltInCount);
        out.texts.reserve(BuiltInCount);
        for (int i = 0; i < BuiltInCount; ++i) {
            const QString key = QString::fromLatin1(BuiltInList[i].key);
            out.keys << key;
            // Entries with a null english text use the key itself: "Settings" has the text
            // "Settings", while "DIM_RPM" has "rpm".
            out.texts << (BuiltInList[i].english ? QString::fromUtf8(BuiltInList[i].english) : key);
            out.exact.insert(key, i);
            // Lower-case form of the key, used by builtInIndex when the exact spelling is not
            // found.
            out.folded.insert(key.toLower(), i);
        }
        return out;
    }();
    return t;
}

// Name and tag of the languages the system can report; the last row that matches wins.
constexpr std::pair<const char *, const char *> DetectionTable[] = {
    {"English", "en"},    {"Russian", "ru"},   {"Lithuanian", "lt"}, {"Polish", "pl"},
    {"Deutsch", "de"},    {"Italian", "it"},   {"Bulgarian", "bg"},  {"Croatian", "hr"},
    {"Czech", "cz"},      {"Danish", "da"},    {"Dutch", "nl"},      {"Estonian", "ee"},
    {"Finnish", "fi"},    {"French", "fr"},    {"Greek", "gr"},      {"Hebrew", "he"},
    {"Arab", "ar"},       {"Hindi", "hi"},     {"Hungarian", "hu"},  {"Indonesian", "id"},
    {"Japanese", "jp"},   {"Kazakh", "kh"},    {"Korean", "ko"},     {"Latvian", "lv"},
    {"Malay", "my"},      {"Norwegian", "no"}, {"Portuguese", "pt"}, {"Romanian", "ro"},
    {"Serbian", "sr"},    {"Slovak", "sk"},    {"Slovenian", "sl"},  {"Spanish", "es"},
    {"Swedish", "sv"},    {"Thai", "th"},      {"Turkish", "tr"},    {"Ukrainian", "ua"},
    {"Vietnamese", "vi"},
};
// The count guards the table against rows being lost or added by mistake in editing.
static_assert(std::size(DetectionTable) == 37);

const QString English = QStringLiteral("English");
// Name of the only INI section read from a language file; it is matched without regard to case.
const QString Section = QStringLiteral("LNG");

using ReadyField = QString ReadyStrings::*;
// Maps each cached key to the ReadyStrings member that holds its text.
const std::array<std::pair<const char *, ReadyField>, 62> ReadyTable = {{
    {"DIM_RPM", &ReadyStrings::DIM_RPM},
    {"DIM_H", &ReadyStrings::DIM_H},
    {"DIM_L", &ReadyStrings::DIM_L},
    {"DIM_ms", &ReadyStrings::DIM_ms},
    {"DIM_sec", &ReadyStrings::DIM_sec},
    {"DIM_Bar", &ReadyStrings::DIM_Bar},
    {"DIM_Volt", &ReadyStrings::DIM_Volt},
    {"DIM_km_H", &ReadyStrings::DIM_km_H},
    {"DIM_L_m3_H", &ReadyStrings::DIM_L_m3_H},
    {"DIM_L_m3_100km", &ReadyStrings::DIM_L_m3_100km},
    {"DIM_Money", &ReadyStrings::DIM_Money},
    {"CFG_SWL_Off", &ReadyStrings::CFG_SWL_Off},
    {"CFG_SWL_WaitSet", &ReadyStrings::CFG_SWL_WaitSet},
    {"CFG_SWL_Collect", &ReadyStrings::CFG_SWL_Collect},
    {"CFG_SWL_WaitJob", &ReadyStrings::CFG_SWL_WaitJob},
    {"CFG_SWL_Working", &ReadyStrings::CFG_SWL_Working},
    {"Diesel", &ReadyStrings::Diesel},
    {"Gas", &ReadyStrings::Gas},
    {"Switch_Mode", &ReadyStrings::Switch_Mode},
    {"Device", &ReadyStrings::Device},
    {"Yes", &ReadyStrings::Yes},
    {"No", &ReadyStrings::No},
    {"Cancel", &ReadyStrings::Cancel},
    {"Set", &ReadyStrings::Set},
    {"MSG_Are_You_Sure", &ReadyStrings::MSG_Are_You_Sure},
    {"ComPort", &ReadyStrings::ComPort},
    {"Turned_On", &ReadyStrings::Turned_On},
    {"Turned_Off", &ReadyStrings::Turned_Off},
    {"Not_Connect", &ReadyStrings::Not_Connect},
    {"Not_Paired", &ReadyStrings::Not_Paired},
    {"Minimum", &ReadyStrings::Minimum},
    {"Small", &ReadyStrings::Small},
    {"Medium", &ReadyStrings::Medium},
    {"Large", &ReadyStrings::Large},
    {"Maximum", &ReadyStrings::Maximum},
    {"Start", &ReadyStrings::Start},
    {"Stop", &ReadyStrings::Stop},
    {"Load", &ReadyStrings::Load},
    {"Save", &ReadyStrings::Save},
    {"Show", &ReadyStrings::Show},
    {"Grid", &ReadyStrings::Grid},
    {"Measurer", &ReadyStrings::Measurer},
    {"Yardstick", &ReadyStrings::Yardstick},
    {"Drives", &ReadyStrings::Drives},
    {"Start_Scanning", &ReadyStrings::Start_Scanning},
    {"Progress_Scanning", &ReadyStrings::Progress_Scanning},
    {"Complete_Scanning", &ReadyStrings::Complete_Scanning},
    {"Progress_Pairing", &ReadyStrings::Progress_Pairing},
    {"Error_Pairing", &ReadyStrings::Error_Pairing},
    {"Complete_Pairing", &ReadyStrings::Complete_Pairing},
    {"Form", &ReadyStrings::Form},
    {"Page", &ReadyStrings::Page},
    {"Left", &ReadyStrings::Left},
    {"Center", &ReadyStrings::Center},
    {"Right", &ReadyStrings::Right},
    {"Quantity", &ReadyStrings::Quantity},
    {"Addition", &ReadyStrings::Addition},
    {"Fuel_Consumption", &ReadyStrings::Fuel_Consumption},
    {"Averaging", &ReadyStrings::Averaging},
    {"Averaging_Short", &ReadyStrings::Averaging_Short},
    {"CFG_LOG_Save", &ReadyStrings::CFG_LOG_Save},
    {"File_Name", &ReadyStrings::File_Name},
}};

// Sets every ReadyStrings field from textOf, so the caller decides whether English or translated
// texts are used.
void fillReady(ReadyStrings &ready, const std::function<QString(const QString &)> &textOf)
{
    for (const auto &[key, field] : ReadyTable)
        ready.*field = textOf(QString::fromLatin1(key));
}

} // namespace

// ---- ReadyStrings -------------------------------------------------------------------------------

const QStringList &ReadyStrings::keys()
{
    // Keys in ReadyTable order, built once on the first call.
    static const QStringList k = [] {
        QStringList out;
        for (const auto &entry : ReadyTable)
            out << QString::fromLatin1(entry.first);
        return out;
    }();
    return k;
}

// Linear search over ReadyTable; returns a pointer into this object for a known key and nullptr
// for any other key.
const QString *ReadyStrings::field(const QString &key) const
{
    for (const auto &[name, member] : ReadyTable)
        if (key == QLatin1String(name))
            return &(this->*member);
    return nullptr;
}

// ---- Language -----------------------------------------------------------------------------------

Language::Language(STS_Record &sts, QString folder, QString systemCode)
    : m_sts(sts), m_folder(std::move(folder)), m_systemCode(std::move(systemCode))
{
    const Tables &t = tables();
    // Before any language is loaded, the cached strings hold the built-in English texts.
    fillReady(m_ready, [&t](const QString &key) { return t.texts[t.exact.value(key)]; });
}

int Language::builtInCount() { return BuiltInCount; }
const QStringList &Language::builtInKeys() { return tables().keys; }
const QStringList &Language::builtInTexts() { return tables().texts; }

int Language::builtInIndex(const QString &key)
{
    const Tables &t = tables();
    // Callers nearly always pass the key as written in the list; only then fold the case.
    const auto it = t.exact.constFind(key);
    if (it != t.exact.constEnd())
        return it.value();
    // Falls back to the case-folded hash, so "dim_rpm" finds the index of "DIM_RPM"; an unknown
    // key gives -1.
    return t.folded.value(key.toLower(), -1);
}

QString Language::systemLanguageCode()
{
    // Two-letter ISO 639-1 code of the system language, for example "de".
    return QLocale::languageToCode(QLocale::system().language(), QLocale::ISO639Part1);
}

QString Language::languageForCode(const QString &code)
{
    const QString wanted = code.toUpper();
    QString found;
    // Comparison ignores case and the loop does not stop at a match, so the last matching row
    // decides; "de" or "DE" gives "Deutsch", and an unknown code gives an empty name.
    for (const auto &[name, tag] : DetectionTable)
        if (QString::fromLatin1(tag).toUpper() == wanted)
            found = QString::fromLatin1(name);
    return found;
}

QString Language::DetectSystemLanguage() const { return languageForCode(m_systemCode); }

QString Language::languageFilePath() const
{
    // The name becomes part of a path: one that could leave the Language folder, or that no file
    // can carry, counts as a language without a file.
    if (m_sts.Language == English || !isSafeFileName(m_sts.Language))
        return QString();
    // For a language named Polish this is the Language folder followed by "/Polish.lng".
    return m_folder + QLatin1Char('/') + m_sts.Language + QStringLiteral(".lng");
}

void Language::build(std::vector<QString> &texts) const
{
    // Run_App is false only before the first build; from then on it stays true, so the system
    // language is detected only once.
    const bool detected = !m_sts.Run_App;
    if (detected)
        m_sts.Language = DetectSystemLanguage();
    m_sts.Run_App = true;

    IniFile file;
    bool open = false;
    // English has no file and keeps the built-in texts unchanged.
    if (m_sts.Language != English) {
        const QString path = languageFilePath();
        QString why;
        // An empty path here means the name failed isSafeFileName, since English was already
        // excluded.
        if (path.isEmpty()) {
            why = QStringLiteral("the name cannot be a file name");
        } else if (!QFileInfo(path).isFile()) {
            why = QStringLiteral("%1 does not exist").arg(path);
        } else {
            // Every text of every language fits in a few hundred kilobytes, even as UTF-16.
            constexpr qint64 MaxLanguageBytes = 1024 * 1024;
            // The file is read with a size limit of 1 MiB, and only the LNG section is kept.
            file = IniFile::load(path, MaxLanguageBytes,
                                 [](const QString &name) { return name.compare(Section, Qt::CaseInsensitive) == 0; });
            // An empty file, or one without a single text of this program, is no language file:
            // it would show the keys' English texts under another language's name.
            bool anyKey = false;
            // One recognised key is enough; unknown keys do not stop the file from being used.
            for (const QString &key : file.keys(Section))
                if (builtInIndex(key) >= 0) {
                    anyKey = true;
                    break;
                }
            if (anyKey)
                open = true;
            else if (!file.exists())
                why = QStringLiteral("%1: %2").arg(path, readStatusText(file.status()));
            else
                why = QStringLiteral("%1 is not a language file").arg(path);
        }
        // Any failure leaves open false and switches the setting to English, so later builds do
        // not try the same file again.
        if (!open) {
            // A language the system suggested on a first run falls back without a word; one the
            // user chose is reported.
            if (!detected && !m_sts.Language.isEmpty())
                m_fallback = QStringLiteral("Language \"%1\" cannot be used: %2. English is shown.")
                                 .arg(m_sts.Language, why);
            m_sts.Language = English;
        }
    }

    const Tables &t = tables();
    // Starts from the English texts, so any key the file leaves out keeps its built-in text.
    texts.assign(t.texts.cbegin(), t.texts.cend());
    if (!open)
        return;
    // Walk the file's own keys: lines for keys that are not built in cost no search, and a file
    // that leaves most keys out is read only for the ones it holds. The first line of a key wins.
    const QStringList fileKeys = file.keys(Section);
    // Marks indices already filled, so that a later line for the same key, even in another case,
    // cannot override the first.
    std::vector<bool> seen(size_t(BuiltInCount), false);
    for (const QString &key : fileKeys) {
        const int i = builtInIndex(key);
        if (i < 0 || seen[size_t(i)])
            continue;
        seen[size_t(i)] = true;
        // The built-in text is the default if the value cannot be read.
        texts[size_t(i)] = file.readString(Section, key, texts[size_t(i)]);
    }
}

QString Language::takeFallbackMessage()
{
    // Returns the message once and leaves it empty, so each fallback is reported a single time.
    return std::exchange(m_fallback, QString());
}

// Keeps the built texts until FreeLanguageTables; text() uses them from then on instead of
// building each time.
void Language::LoadLanguageTables()
{
    build(m_texts);
    m_built = true;
}

void Language::FreeLanguageTables()
{
    m_texts.clear();
    // Releases the vector's memory, not only its contents.
    m_texts.shrink_to_fit();
    m_built = false;
}

QString Language::lookup(const std::vector<QString> &texts, const QString &key)
{
    const int i = builtInIndex(key);
    // An unknown key, an index beyond the table or an empty translation all return the key itself,
    // so a missing text shows as its key, never as blank.
    if (i < 0 || size_t(i) >= texts.size() || texts[size_t(i)].isEmpty())
        return key;
    return texts[size_t(i)];
}

QString Language::text(const QString &key) const
{
    if (m_built)
        return lookup(m_texts, key);
    // Without kept tables each call runs a full build and reads the language file again; Session
    // avoids this for runs of lookups.
    std::vector<QString> once;
    build(once);
    return lookup(once, key);
}

void Language::RefreshReadyStrings()
{
    // The cache is refreshed from freshly built tables, and the earlier state is restored
    // afterwards.
    const bool wasBuilt = m_built;
    LoadLanguageTables();
    fillReady(m_ready, [this](const QString &key) { return lookup(m_texts, key); });
    // Listeners run while the tables are still built, so they can call text() cheaply.
    if (onTextsChanged)
        onTextsChanged();
    if (!wasBuilt)
        FreeLanguageTables();
}

// Owns the tables only if none were built when it was made, so nested sessions leave them to the
// outermost one.
Language::Session::Session(Language &lang) : m_lang(lang), m_owns(!lang.tablesBuilt())
{
    if (m_owns)
        m_lang.LoadLanguageTables();
}

// Only the owning session frees the tables, so an inner session never drops tables that an outer
// scope still uses.
Language::Session::~Session()
{
    if (m_owns)
        m_lang.FreeLanguageTables();
}

} // namespace qn

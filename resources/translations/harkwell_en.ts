<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CCopyDownApp</name>
    <message>
        <source>Harkwell</source>
        <translation>Harkwell</translation>
    </message>
    <message>
        <source>The work folder %1 is in use by another copy of Harkwell. Working here too would mix the two copies&apos; work.</source>
        <translation>The work folder %1 is in use by another copy of Harkwell. Working here too would mix the two copies&apos; work.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Work without saving</source>
        <translation>Work without saving</translation>
    </message>
</context>
<context>
    <name>harkwell::CAnalyzeDlg</name>
    <message>
        <source>Guess Bar</source>
        <translation>Guess Bar</translation>
    </message>
    <message>
        <source>Guess Bar needs a tune: load one, and mark a bar of it.</source>
        <translation>Guess Bar needs a tune: load one, and mark a bar of it.</translation>
    </message>
    <message>
        <source>Guess Bar takes one bar: this stretch is %1 frames long, and a bar of %2 sixteenths here is %3 frames. Mark one bar and analyze it.</source>
        <translation>Guess Bar takes one bar: this stretch is %1 frames long, and a bar of %2 sixteenths here is %3 frames. Mark one bar and analyze it.</translation>
    </message>
    <message>
        <source>This bar is too short to guess its notes.</source>
        <translation>This bar is too short to guess its notes.</translation>
    </message>
    <message>
        <source>Guess Bar cannot read this tune&apos;s format.</source>
        <translation>Guess Bar cannot read this tune&apos;s format.</translation>
    </message>
</context>
<context>
    <name>harkwell::CAnalyzeSettingDlg</name>
    <message>
        <source>Move on after each note</source>
        <translation>Move on after each note</translation>
    </message>
</context>
<context>
    <name>harkwell::CCopyDownDlg</name>
    <message>
        <source>  Score</source>
        <translation>  Score</translation>
    </message>
    <message>
        <source>Harkwell</source>
        <translation>Harkwell</translation>
    </message>
    <message>
        <source>The work could not be saved:</source>
        <translation>The work could not be saved:</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Quit without saving</source>
        <translation>Quit without saving</translation>
    </message>
    <message>
        <source>audio files</source>
        <translation>audio files</translation>
    </message>
    <message>
        <source>wave files</source>
        <translation>wave files</translation>
    </message>
    <message>
        <source>  Stop</source>
        <translation>  Stop</translation>
    </message>
    <message>
        <source>Play Score</source>
        <translation>Play Score</translation>
    </message>
    <message>
        <source>Sync Play</source>
        <translation>Sync Play</translation>
    </message>
    <message>
        <source>Input Score: no score editor is installed.
Install MuseScore (the package musescore3, or the Flatpak org.musescore.MuseScore), or another program that opens MusicXML files. The score is in %1</source>
        <translation>Input Score: no score editor is installed.
Install MuseScore (the package musescore3, or the Flatpak org.musescore.MuseScore), or another program that opens MusicXML files. The score is in %1</translation>
    </message>
    <message>
        <source>no file yet: load a tune first.</source>
        <translation>no file yet: load a tune first.</translation>
    </message>
    <message>
        <source>Input Score: no score editor could be started. Tried:</source>
        <translation>Input Score: no score editor could be started. Tried:</translation>
    </message>
</context>
<context>
    <name>harkwell::CInfoDlg</name>
    <message>
        <source>The tempo must be a whole number of beats per minute from 1 to %1.</source>
        <translation>The tempo must be a whole number of beats per minute from 1 to %1.</translation>
    </message>
</context>
<context>
    <name>harkwell::CLoadProgressDialog</name>
    <message>
        <source>Harkwell</source>
        <translation>Harkwell</translation>
    </message>
    <message>
        <source>Loading %1 ...</source>
        <translation>Loading %1 ...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>harkwell::CScorePicture</name>
    <message>
        <source>♩ = %1</source>
        <translation>♩ = %1</translation>
    </message>
</context>
<context>
    <name>harkwell::CScoreWindow</name>
    <message>
        <source>Score</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>Click a bar to write it in the analyze dialog. Play Score and Sync Play start at the chosen bar.</source>
        <translation>Click a bar to write it in the analyze dialog. Play Score and Sync Play start at the chosen bar.</translation>
    </message>
    <message>
        <source>Play Score</source>
        <translation>Play Score</translation>
    </message>
    <message>
        <source>Sync Play</source>
        <translation>Sync Play</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>  Close</source>
        <translation>  Close</translation>
    </message>
    <message>
        <source>  Stop</source>
        <translation>  Stop</translation>
    </message>
    <message>
        <source>There is no score to export: load a tune first.</source>
        <translation>There is no score to export: load a tune first.</translation>
    </message>
    <message>
        <source>MusicXML score (*.musicxml)</source>
        <translation>MusicXML score (*.musicxml)</translation>
    </message>
    <message>
        <source>Standard MIDI file (*.mid)</source>
        <translation>Standard MIDI file (*.mid)</translation>
    </message>
    <message>
        <source>The score is not written [%1]: the name must end in .musicxml or .mid</source>
        <translation>The score is not written [%1]: the name must end in .musicxml or .mid</translation>
    </message>
    <message>
        <source>The score is not written to %1:</source>
        <translation>The score is not written to %1:</translation>
    </message>
</context>
</TS>

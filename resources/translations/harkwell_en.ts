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
    <name>harkwell::Areas</name>
    <message>
        <source>赤</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>緑</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>青</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>黄</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>灰</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>解析中</source>
        <translation>Analysing</translation>
    </message>
    <message>
        <source>採譜中</source>
        <translation>Transcribing</translation>
    </message>
    <message>
        <source>選択中</source>
        <translation>Selected</translation>
    </message>
</context>
<context>
    <name>harkwell::CAboutDlg</name>
    <message>
        <source>Harkwellのﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About Harkwell</translation>
    </message>
    <message>
        <source>Harkwell Version 1.0</source>
        <translation>Harkwell Version 1.0</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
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
    <message>
        <source>Analyze</source>
        <translation>Analyze</translation>
    </message>
    <message>
        <source>
<byte value="xd"/>Double Click keyboard, then a note added to the staff.</source>
        <translation>
<byte value="xd"/>Double-click a key, and its note is added to the staff.</translation>
    </message>
</context>
<context>
    <name>harkwell::CAnalyzeSettingDlg</name>
    <message>
        <source>Move on after each note</source>
        <translation>Move on after each note</translation>
    </message>
    <message>
        <source>倍音も含めて解析</source>
        <translation>Count the overtones</translation>
    </message>
    <message>
        <source>Guess the notes that sound</source>
        <translation>Guess the notes that sound</translation>
    </message>
    <message>
        <source>Analyze Setting</source>
        <translation>Analyze Setting</translation>
    </message>
    <message>
        <source>  Close</source>
        <translation>  Close</translation>
    </message>
</context>
<context>
    <name>harkwell::CAreaDlg</name>
    <message>
        <source>Area</source>
        <translation>Area</translation>
    </message>
    <message>
        <source>Click play button to play.
Start copying down after area is detemined.</source>
        <translation>Click the play button to play.
Start copying down once the area is determined.</translation>
    </message>
</context>
<context>
    <name>harkwell::CAreaListDlg</name>
    <message>
        <source>Analyze List</source>
        <translation>Analyze List</translation>
    </message>
    <message>
        <source>Area List</source>
        <translation>Area List</translation>
    </message>
</context>
<context>
    <name>harkwell::CAreaSettingDlg</name>
    <message>
        <source>Area Setting</source>
        <translation>Area Setting</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>    Update</source>
        <translation>    Update</translation>
    </message>
</context>
<context>
    <name>harkwell::CBarDlg</name>
    <message>
        <source>Separator Information</source>
        <translation>Separator Information</translation>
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
    <message>
        <source>Copy Down Tool</source>
        <translation>Copy Down Tool</translation>
    </message>
    <message>
        <source>Harkwell のﾊﾞｰｼﾞｮﾝ情報(&amp;A)...</source>
        <translation>&amp;About Harkwell...</translation>
    </message>
    <message>
        <source>Plays or stops the stretch (Space)</source>
        <translation>Plays or stops the stretch (Space)</translation>
    </message>
    <message>
        <source>Loads a tune (Ctrl+O)</source>
        <translation>Loads a tune (Ctrl+O)</translation>
    </message>
    <message>
        <source>Speed, loop, transpose and tuning (L: loop, [ and ]: speed, Shift+[ and Shift+]: transpose)</source>
        <translation>Speed, loop, transpose and tuning (L: loop, [ and ]: speed, Shift+[ and Shift+]: transpose)</translation>
    </message>
    <message>
        <source>Ctrl+Left and Ctrl+Right move the selection by one beat</source>
        <translation>Ctrl+Left and Ctrl+Right move the selection by one beat</translation>
    </message>
</context>
<context>
    <name>harkwell::CFrequencyListDlg</name>
    <message>
        <source>Frequency List</source>
        <translation>Frequency List</translation>
    </message>
    <message>
        <source>  Close</source>
        <translation>  Close</translation>
    </message>
</context>
<context>
    <name>harkwell::CInfoDlg</name>
    <message>
        <source>The tempo must be a whole number of beats per minute from 1 to %1.</source>
        <translation>The tempo must be a whole number of beats per minute from 1 to %1.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>拍子</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>テンポ</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>ＢＰＭ</source>
        <translation>BPM</translation>
    </message>
    <message>
        <source>基準音価</source>
        <translation>Base note</translation>
    </message>
    <message>
        <source>長さ</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>ミリ秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>  Close</source>
        <translation>  Close</translation>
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
    <name>harkwell::CPlaySettingDlg</name>
    <message>
        <source>Play Setting</source>
        <translation>Play Setting</translation>
    </message>
    <message>
        <source>    設定</source>
        <translation>    Set</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>Estimate</source>
        <translation>Estimate</translation>
    </message>
    <message>
        <source>[ and ] change the speed by 0.05</source>
        <translation>[ and ] change the speed by 0.05</translation>
    </message>
    <message>
        <source>L turns the loop on or off</source>
        <translation>L turns the loop on or off</translation>
    </message>
    <message>
        <source>No gap</source>
        <translation>No gap</translation>
    </message>
    <message>
        <source>0.5 s</source>
        <translation>0.5 s</translation>
    </message>
    <message>
        <source>1 s</source>
        <translation>1 s</translation>
    </message>
    <message>
        <source>2 s</source>
        <translation>2 s</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>Splice</source>
        <translation>Splice</translation>
    </message>
    <message>
        <source> semitones</source>
        <translation> semitones</translation>
    </message>
    <message>
        <source>Shift+[ and Shift+] change the transpose by a semitone</source>
        <translation>Shift+[ and Shift+] change the transpose by a semitone</translation>
    </message>
    <message>
        <source> cents</source>
        <translation> cents</translation>
    </message>
    <message>
        <source> Hz</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>Estimates the recording&apos;s A4 from the tune</source>
        <translation>Estimates the recording&apos;s A4 from the tune</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Fine speed</source>
        <translation>Fine speed</translation>
    </message>
    <message>
        <source>Gap between repeats</source>
        <translation>Gap between repeats</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>Engine</translation>
    </message>
    <message>
        <source>Transpose</source>
        <translation>Transpose</translation>
    </message>
    <message>
        <source>Recording&apos;s A4</source>
        <translation>Recording&apos;s A4</translation>
    </message>
    <message>
        <source>No tuning could be estimated; the tuning is kept.</source>
        <translation>No tuning could be estimated; the tuning is kept.</translation>
    </message>
    <message>
        <source>The estimate, %1 Hz, lies outside 415–466 Hz; the tuning is kept.</source>
        <translation>The estimate, %1 Hz, lies outside 415–466 Hz; the tuning is kept.</translation>
    </message>
    <message>
        <source>Estimated A4: %1 Hz</source>
        <translation>Estimated A4: %1 Hz</translation>
    </message>
</context>
<context>
    <name>harkwell::CRippingDlg</name>
    <message>
        <source>Ripping</source>
        <translation>Ripping</translation>
    </message>
    <message>
        <source>トラック%1</source>
        <translation>Track %1</translation>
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
<context>
    <name>harkwell::CTuneScrollBars</name>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>Home shows the tune&apos;s start</source>
        <translation>Home shows the tune&apos;s start</translation>
    </message>
</context>
<context>
    <name>harkwell::Commands</name>
    <message>
        <source>  Close</source>
        <translation>  Close</translation>
    </message>
    <message>
        <source>  Load Wav</source>
        <translation>  Load Wav</translation>
    </message>
    <message>
        <source>  Play</source>
        <translation>  Play</translation>
    </message>
    <message>
        <source>  Load CD</source>
        <translation>  Load CD</translation>
    </message>
    <message>
        <source> Copy Down</source>
        <translation> Copy Down</translation>
    </message>
    <message>
        <source>  Help</source>
        <translation>  Help</translation>
    </message>
    <message>
        <source> Area List</source>
        <translation> Area List</translation>
    </message>
    <message>
        <source> Bar Info</source>
        <translation> Bar Info</translation>
    </message>
    <message>
        <source>  Analyze</source>
        <translation>  Analyze</translation>
    </message>
    <message>
        <source>Analyze List</source>
        <translation>Analyze List</translation>
    </message>
    <message>
        <source> Low Part</source>
        <translation> Low Part</translation>
    </message>
    <message>
        <source> Mid Part</source>
        <translation> Mid Part</translation>
    </message>
    <message>
        <source> High Part</source>
        <translation> High Part</translation>
    </message>
    <message>
        <source>Input Score</source>
        <translation>Input Score</translation>
    </message>
    <message>
        <source>Power Spectre</source>
        <translation>Power Spectrum</translation>
    </message>
    <message>
        <source>Analyze Setting</source>
        <translation>Analyze Setting</translation>
    </message>
    <message>
        <source>Base Width</source>
        <translation>Base Width</translation>
    </message>
    <message>
        <source>Add Separator</source>
        <translation>Add Separator</translation>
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
        <source>Play Setting</source>
        <translation>Play Setting</translation>
    </message>
    <message>
        <source>  Stop</source>
        <translation>  Stop</translation>
    </message>
    <message>
        <source>  Delete</source>
        <translation>  Delete</translation>
    </message>
    <message>
        <source>  Select</source>
        <translation>  Select</translation>
    </message>
    <message>
        <source> Set Info</source>
        <translation> Set Info</translation>
    </message>
    <message>
        <source>Del Separator</source>
        <translation>Delete Separator</translation>
    </message>
    <message>
        <source>  Ripping</source>
        <translation>  Rip</translation>
    </message>
    <message>
        <source>Update Info</source>
        <translation>Update Info</translation>
    </message>
    <message>
        <source>   Stop</source>
        <translation>   Stop</translation>
    </message>
</context>
<context>
    <name>harkwell::Guidance</name>
    <message>
        <source>Load a tune for copying down.</source>
        <translation>Load a tune for copying down.</translation>
    </message>
    <message>
        <source>Load WAV file or CD Track.</source>
        <translation>Load a sound file or a CD track.</translation>
    </message>
    <message>
        <source>Mark area for copying down.</source>
        <translation>Mark area for copying down.</translation>
    </message>
    <message>
        <source>Devide several bars and work with one at one time.</source>
        <translation>Divide several bars and work with one at a time.</translation>
    </message>
    <message>
        <source>Click Play button to play area.</source>
        <translation>Click Play to play the marked area.</translation>
    </message>
    <message>
        <source>Start copying down after mark is set.</source>
        <translation>Copy the marked area down to work on it.</translation>
    </message>
    <message>
        <source>Playing a tune now.</source>
        <translation>Playing a tune now.</translation>
    </message>
</context>
<context>
    <name>harkwell::MarkTimes</name>
    <message>
        <source>%1 – %2, %3 s</source>
        <translation>%1 – %2, %3 s</translation>
    </message>
</context>
<context>
    <name>harkwell::Messages</name>
    <message>
        <source>Area is too narrow.</source>
        <translation>Area is too narrow.</translation>
    </message>
    <message>
        <source>Now playing.</source>
        <translation>Now playing.</translation>
    </message>
    <message>
        <source>Area is not marked at all.</source>
        <translation>Area is not marked at all.</translation>
    </message>
    <message>
        <source>Other input dialog is open now.</source>
        <translation>Other input dialog is open now.</translation>
    </message>
    <message>
        <source>CFourierTransform:2の乗数でなければなりません。</source>
        <translation>CFourierTransform: the block length must be a power of two.</translation>
    </message>
    <message>
        <source>CFourierTransform:変換範囲に誤りがあります。</source>
        <translation>CFourierTransform: the range to transform is wrong.</translation>
    </message>
    <message>
        <source>CFourierTransform:未定義のエラーが発生しました。</source>
        <translation>CFourierTransform: an undefined error occurred.</translation>
    </message>
    <message>
        <source>未対応</source>
        <translation>Not supported</translation>
    </message>
    <message>
        <source>指定されている範囲が無い、あるいは、狭すぎます。</source>
        <translation>There is no selection, or it is too narrow.</translation>
    </message>
    <message>
        <source>選択されていません。</source>
        <translation>Nothing is chosen.</translation>
    </message>
    <message>
        <source>他に開いている入力ダイアログがあります。</source>
        <translation>Another input dialog is open.</translation>
    </message>
    <message>
        <source>ファイル名が指定されていません。</source>
        <translation>No file name is given.</translation>
    </message>
    <message>
        <source>CD-ROMドライブではありません。</source>
        <translation>This is not a CD drive.</translation>
    </message>
    <message>
        <source>CDがセットされていません。</source>
        <translation>There is no CD in the drive.</translation>
    </message>
    <message>
        <source>選択されたトラックは音楽トラックではありません。</source>
        <translation>The chosen track is not an audio track.</translation>
    </message>
    <message>
        <source>WAVファイルの作成に失敗しました。</source>
        <translation>The WAV file could not be made.</translation>
    </message>
    <message>
        <source>WAVファイルのクローズに失敗しました。</source>
        <translation>The WAV file could not be closed.</translation>
    </message>
    <message>
        <source>CD-ROMドライブが実装されていません。</source>
        <translation>This computer has no CD drive.</translation>
    </message>
    <message>
        <source>リッピング中です。</source>
        <translation>Ripping the track.</translation>
    </message>
    <message>
        <source>リッピングを停止しました。</source>
        <translation>Ripping stopped.</translation>
    </message>
    <message>
        <source>リッピングは正常に終了しました。</source>
        <translation>The track was ripped.</translation>
    </message>
    <message>
        <source>リッピングは異常終了しました。</source>
        <translation>Ripping failed.</translation>
    </message>
    <message>
        <source>抽出するトラックを選択してください。</source>
        <translation>Choose the track to rip.</translation>
    </message>
    <message>
        <source>選択されたドライブはCD-ROMドライブではないか、またはリッピング処理中です。</source>
        <translation>The chosen drive is not a CD drive, or it is ripping.</translation>
    </message>
    <message>
        <source>ファイルはオープン済みです。</source>
        <translation>The file is already open.</translation>
    </message>
    <message>
        <source>ファイル名がありません。</source>
        <translation>No file name was given.</translation>
    </message>
    <message>
        <source>ファイルの作成に失敗しました。</source>
        <translation>Could not create the file.</translation>
    </message>
    <message>
        <source>リフチャンクの作成に失敗しました。</source>
        <translation>Could not write the RIFF chunk.</translation>
    </message>
    <message>
        <source>フォーマットチャンクの作成に失敗しました。</source>
        <translation>Could not write the format chunk.</translation>
    </message>
    <message>
        <source>フォーマットチャンクの書き込みに失敗しました。</source>
        <translation>Could not write the format chunk in full.</translation>
    </message>
    <message>
        <source>データチャンクの作成に失敗しました。</source>
        <translation>Could not write the data chunk.</translation>
    </message>
    <message>
        <source>データの書き込みに失敗しました。</source>
        <translation>Could not write the data.</translation>
    </message>
    <message>
        <source>ファイルのクローズに失敗しました。</source>
        <translation>Could not close the file.</translation>
    </message>
    <message>
        <source>バッファの確保に失敗しました。</source>
        <translation>Could not get memory for the sound buffers.</translation>
    </message>
    <message>
        <source>オーディオデバイスがないか、サポートされていないフォーマットです。</source>
        <translation>There is no sound output device, or it cannot play this format.</translation>
    </message>
    <message>
        <source>再生デバイスはオープン済みです。</source>
        <translation>The sound output is already open.</translation>
    </message>
    <message>
        <source>再生デバイスのオープンに失敗しました。</source>
        <translation>Could not open the sound output.</translation>
    </message>
    <message>
        <source>バッファが再生用に準備できませんでした。</source>
        <translation>Could not prepare a sound buffer for playing.</translation>
    </message>
    <message>
        <source>バッファを再生キューに登録できませんでした。</source>
        <translation>Could not queue a sound buffer for playing.</translation>
    </message>
    <message>
        <source>再生用バッファの開放に失敗しました。</source>
        <translation>Could not release a sound buffer.</translation>
    </message>
    <message>
        <source>バッファを再生用に準備できませんでした。</source>
        <translation>Could not prepare a sound buffer for playing.</translation>
    </message>
    <message>
        <source>再生デバイスのクローズに失敗しました。</source>
        <translation>Could not close the sound output.</translation>
    </message>
    <message>
        <source>The sound and decoding module that this command needs cannot be loaded.</source>
        <translation>The sound and decoding module that this command needs cannot be loaded.</translation>
    </message>
</context>
<context>
    <name>harkwell::Separators</name>
    <message>
        <source>Eight Note</source>
        <translation>Eighth Note</translation>
    </message>
    <message>
        <source>Quarter Note</source>
        <translation>Quarter Note</translation>
    </message>
    <message>
        <source>Half Note</source>
        <translation>Half Note</translation>
    </message>
    <message>
        <source>Whole Note</source>
        <translation>Whole Note</translation>
    </message>
    <message>
        <source>開始位置 %03u 秒  %d bpm</source>
        <translation>Start %1  %2 bpm</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>RequestClient</name>
    <message>
        <source>Resending request...</source>
        <translation>Anfrage wird erneut gesendet...</translation>
    </message>
    <message>
        <source>Timed out connecting to talk daemon!</source>
        <translation>Zeitüberschreitung bei der Verbindung zum Talk-Dienst!</translation>
    </message>
</context>
<context>
    <name>SetupDialogs</name>
    <message>
        <source>Unknown Windows version!  Unable to proceed with installation...</source>
        <translation>Unbekannte Windows-Version!  Die Installation kann nicht fortgesetzt werden...</translation>
    </message>
    <message>
        <source>Zandrik Setup: Bad target directory!</source>
        <translation>Zandrik-Installation: Ungültiges Zielverzeichnis!</translation>
    </message>
    <message>
        <source>The target path you specified was either invalid or not writable.  Click &quot;OK&quot; to try again, or &quot;Cancel&quot; to abort installation of Zandrik.</source>
        <translation>Der angegebene Zielpfad ist ungültig oder nicht beschreibbar.  Klicken Sie auf „OK“, um es erneut zu versuchen, oder auf „Abbrechen“, um die Installation von Zandrik abzubrechen.</translation>
    </message>
    <message>
        <source>Zandrik Setup:  Couldn&apos;t read file!</source>
        <translation>Zandrik-Installation:  Datei konnte nicht gelesen werden!</translation>
    </message>
    <message>
        <source>Zandrik Setup couldn&apos;t copy the file:</source>
        <translation>Die Zandrik-Installation konnte diese Datei nicht kopieren:</translation>
    </message>
    <message>
        <source>Please make sure this file is in the same directory you are running the SETUP program in.  Click OK to cancel this installation.</source>
        <translation>Bitte stellen Sie sicher, dass diese Datei im selben Verzeichnis liegt, aus dem Sie das SETUP-Programm starten.  Klicken Sie auf OK, um die Installation abzubrechen.</translation>
    </message>
    <message>
        <source>Zandrik Setup Finished!</source>
        <translation>Zandrik-Installation abgeschlossen!</translation>
    </message>
    <message>
        <source>Zandrik setup is complete.  </source>
        <translation>Die Installation von Zandrik ist abgeschlossen.  </translation>
    </message>
    <message>
        <source>Installation Failed!</source>
        <translation>Installation fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Zandrik installation did not successfully complete.  This likely means you will not be able to use the application in its present state.  Please run setup again if you wish to finish installing Zandrik.</source>
        <translation>Die Installation von Zandrik wurde nicht erfolgreich abgeschlossen.  Das Programm ist in diesem Zustand wahrscheinlich nicht benutzbar.  Bitte starten Sie die Installation erneut, um Zandrik fertig zu installieren.</translation>
    </message>
    <message>
        <source>Zandrik Setup</source>
        <translation>Zandrik-Installation</translation>
    </message>
</context>
<context>
    <name>TalkApp</name>
    <message>
        <source>Zandrik reads its settings only from a regular file, and %1 is not one.  Aborting.</source>
        <translation>Zandrik liest seine Einstellungen nur aus einer gewöhnlichen Datei, und %1 ist keine.  Abbruch.</translation>
    </message>
    <message>
        <source>The settings file %1 is larger than %2 MB, too large to be Zandrik&apos;s.  Aborting.</source>
        <translation>Die Einstellungsdatei %1 ist größer als %2 MB, zu groß für Zandrik.  Abbruch.</translation>
    </message>
</context>
<context>
    <name>TalkConnection</name>
    <message>
        <source>Connected!!</source>
        <translation>Verbunden!!</translation>
    </message>
</context>
<context>
    <name>TalkSession</name>
    <message>
        <source>Timeout waiting for talk initialization</source>
        <translation>Zeitüberschreitung beim Warten auf den Gesprächsbeginn</translation>
    </message>
    <message>
        <source>Aborting talk...</source>
        <translation>Gespräch wird abgebrochen...</translation>
    </message>
    <message>
        <source>Connection closed...</source>
        <translation>Verbindung beendet...</translation>
    </message>
    <message>
        <source>Unknown message %1</source>
        <translation>Unbekannte Nachricht %1</translation>
    </message>
    <message>
        <source>Control Socket Confusion</source>
        <translation>Fehler am Steuer-Socket</translation>
    </message>
    <message>
        <source>Talk Socket Error</source>
        <translation>Fehler am Gesprächs-Socket</translation>
    </message>
    <message>
        <source>Checking for invitation on caller&apos;s machine</source>
        <translation>Einladung auf dem Rechner des Anrufers wird gesucht</translation>
    </message>
    <message>
        <source>Remote Auto-Wrap: OFF (Zandrik detected)</source>
        <translation>Umbruch Gegenseite: AUS (Zandrik erkannt)</translation>
    </message>
    <message>
        <source>Waiting to connect with caller</source>
        <translation>Warten auf die Verbindung mit dem Anrufer</translation>
    </message>
    <message>
        <source>Trying to connect to your party&apos;s talk daemon</source>
        <translation>Verbindung zum Talk-Dienst Ihres Gesprächspartners wird aufgebaut</translation>
    </message>
    <message>
        <source>Waiting for your party to respond...</source>
        <translation>Warten auf die Antwort Ihres Gesprächspartners...</translation>
    </message>
    <message>
        <source>No answer.</source>
        <translation>Keine Antwort.</translation>
    </message>
    <message>
        <source>Timeout calling &apos;%1&apos;.  No answer.</source>
        <translation>Zeitüberschreitung beim Anruf von „%1“.  Keine Antwort.</translation>
    </message>
    <message>
        <source>Ringing your party again...</source>
        <translation>Ihr Gesprächspartner wird erneut angeklingelt...</translation>
    </message>
    <message>
        <source>Resolving hostname...</source>
        <translation>Rechnername wird aufgelöst...</translation>
    </message>
    <message>
        <source>DNS timed out resolving hostname...</source>
        <translation>Zeitüberschreitung des DNS beim Auflösen des Rechnernamens...</translation>
    </message>
    <message>
        <source>Scanning for remote talk daemon...</source>
        <translation>Talk-Dienst der Gegenseite wird gesucht...</translation>
    </message>
    <message>
        <source>No remote talk daemon!</source>
        <translation>Kein Talk-Dienst auf der Gegenseite!</translation>
    </message>
</context>
<context>
    <name>UserInterface</name>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Save &amp;All</source>
        <translation>&amp;Alle speichern</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>zk::AboutDialog</name>
    <message>
        <source>About Zandrik</source>
        <translation>Über Zandrik</translation>
    </message>
    <message>
        <source>Zandrik (tm) - TALK for Linux</source>
        <translation>Zandrik (tm) – TALK für Linux</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Written for Linux</source>
        <translation>Geschrieben für Linux</translation>
    </message>
    <message>
        <source>Free to use and share.</source>
        <translation>Frei zu nutzen und weiterzugeben.</translation>
    </message>
    <message>
        <source>Sockets:</source>
        <translation>Sockets:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>zk::AnswerDialog</name>
    <message>
        <source>Answer</source>
        <translation>Annehmen</translation>
    </message>
    <message>
        <source>You have talk requests from:</source>
        <translation>Gesprächsanfragen von:</translation>
    </message>
    <message>
        <source>Talk requests</source>
        <translation>Gesprächsanfragen</translation>
    </message>
    <message>
        <source>&amp;Talk</source>
        <translation>&amp;Sprechen</translation>
    </message>
    <message>
        <source>&amp;Refuse</source>
        <translation>&amp;Ablehnen</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorieren</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>zk::DirectoryDialog</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Zandrik installation directory</source>
        <translation>Installationsverzeichnis von Zandrik</translation>
    </message>
    <message>
        <source>Please choose a directory where the Zandrik files should be installed.  If you pick a directory that does not exist, setup will create it for you.</source>
        <translation>Bitte wählen Sie ein Verzeichnis, in das die Dateien von Zandrik installiert werden sollen.  Wenn das Verzeichnis nicht existiert, legt die Installation es an.</translation>
    </message>
    <message>
        <source>Installation directory:</source>
        <translation>Installationsverzeichnis:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Zandrik Setup</source>
        <translation>Zandrik-Installation</translation>
    </message>
    <message>
        <source>Selected directory is %1</source>
        <translation>Gewähltes Verzeichnis: %1</translation>
    </message>
</context>
<context>
    <name>zk::GeneralConfigDialog</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Wave files (*.wav)</source>
        <translation>Wave-Dateien (*.wav)</translation>
    </message>
    <message>
        <source>Zandrik Configuration</source>
        <translation>Zandrik-Einstellungen</translation>
    </message>
    <message>
        <source>Announce with:</source>
        <translation>Ankündigen mit:</translation>
    </message>
    <message>
        <source>Sound:</source>
        <translation>Klang:</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Abspielen</translation>
    </message>
    <message>
        <source>Choo&amp;se...</source>
        <translation>&amp;Wählen...</translation>
    </message>
    <message>
        <source>Pop-up dialog :</source>
        <translation>Hinweisfenster :</translation>
    </message>
    <message>
        <source>Default auto-wrap:</source>
        <translation>Standard-Zeilenumbruch:</translation>
    </message>
    <message>
        <source>columns (0 = OFF)</source>
        <translation>Spalten (0 = AUS)</translation>
    </message>
    <message>
        <source>Ring timeout:</source>
        <translation>Klingeldauer:</translation>
    </message>
    <message>
        <source>Refuse</source>
        <translation>Ablehnen</translation>
    </message>
    <message>
        <source>Not here</source>
        <translation>Nicht da</translation>
    </message>
    <message>
        <source>seconds (0 = never)</source>
        <translation>Sekunden (0 = unbegrenzt)</translation>
    </message>
    <message>
        <source>Action:</source>
        <translation>Danach:</translation>
    </message>
    <message>
        <source>Desktop:</source>
        <translation>Arbeitsfläche:</translation>
    </message>
    <message>
        <source>Start when I log in</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>Show calls as desktop notifications</source>
        <translation>Anrufe als Desktop-Benachrichtigung zeigen</translation>
    </message>
    <message>
        <source>Only an icon in the notification area (from the next start)</source>
        <translation>Nur ein Symbol im Benachrichtigungsbereich (ab dem nächsten Start)</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>A&amp;bbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Process requests for:</source>
        <translation>Anfragen bearbeiten für:</translation>
    </message>
    <message>
        <source>Local users only</source>
        <translation>Nur lokale Benutzer</translation>
    </message>
    <message>
        <source>Anyone</source>
        <translation>Jeden</translation>
    </message>
    <message>
        <source>Default answer mode:</source>
        <translation>Standard-Antwortmodus:</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Eingeschaltet</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Ausgeschaltet</translation>
    </message>
    <message>
        <source>Result on disable:</source>
        <translation>Antwort, wenn ausgeschaltet:</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>System modal</source>
        <translation>Systemmodal</translation>
    </message>
    <message>
        <source>&lt;System beep&gt;</source>
        <translation>&lt;Systemton&gt;</translation>
    </message>
    <message>
        <source>The name of the sound file &quot;%1&quot; holds characters the settings file cannot store. Please rename the file or choose another one.</source>
        <translation>Der Name der Klangdatei „%1“ enthält Zeichen, die die Einstellungsdatei nicht speichern kann. Bitte benennen Sie die Datei um oder wählen Sie eine andere.</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; cannot be played: %2. Please choose another file.</source>
        <translation>Die Klangdatei „%1“ kann nicht abgespielt werden: %2. Bitte wählen Sie eine andere Datei.</translation>
    </message>
    <message>
        <source>Zandrik couldn&apos;t write the autostart entry %1.</source>
        <translation>Zandrik konnte den Autostart-Eintrag %1 nicht schreiben.</translation>
    </message>
    <message>
        <source>Zandrik couldn&apos;t remove the autostart entry %1.</source>
        <translation>Zandrik konnte den Autostart-Eintrag %1 nicht entfernen.</translation>
    </message>
</context>
<context>
    <name>zk::HelpWindow</name>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>Zandrik Help</source>
        <translation>Zandrik-Hilfe</translation>
    </message>
    <message>
        <source>The help file zndrk32.hlp could not be found.  It belongs beside the zndrk32 program or in share/zandrik of its installation.</source>
        <translation>Die Hilfedatei zndrk32.hlp wurde nicht gefunden.  Sie gehört neben das Programm zndrk32 oder in share/zandrik seiner Installation.</translation>
    </message>
    <message>
        <source>Zandrik Help - %1</source>
        <translation>Zandrik-Hilfe – %1</translation>
    </message>
    <message>
        <source>Help page</source>
        <translation>Hilfeseite</translation>
    </message>
</context>
<context>
    <name>zk::HotlistEditor</name>
    <message>
        <source>Talk hotlist</source>
        <translation>Talk-Schnellwahl</translation>
    </message>
    <message>
        <source>Addresses:</source>
        <translation>Adressen:</translation>
    </message>
    <message>
        <source>New address (user@host):</source>
        <translation>Neue Adresse (benutzer@rechner):</translation>
    </message>
    <message>
        <source>Bad address</source>
        <translation>Ungültige Adresse</translation>
    </message>
    <message>
        <source>Unset VIP</source>
        <translation>VIP aufheben</translation>
    </message>
    <message>
        <source>Set VIP</source>
        <translation>Als VIP setzen</translation>
    </message>
</context>
<context>
    <name>zk::ListEditorDialog</name>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Auto-add</source>
        <translation>Automatisch hinzufügen</translation>
    </message>
    <message>
        <source>Move last used to top</source>
        <translation>Zuletzt benutzte nach oben</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>A&amp;bbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>First name is default</source>
        <translation>Der erste Name ist der Standard</translation>
    </message>
    <message>
        <source>Click to select/deselect, drag to change order</source>
        <translation>Klicken zum Aus-/Abwählen, Ziehen zum Umordnen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Ändern</translation>
    </message>
</context>
<context>
    <name>zk::LocalUserEditor</name>
    <message>
        <source>Local usernames</source>
        <translation>Lokale Benutzernamen</translation>
    </message>
    <message>
        <source>Local usernames:</source>
        <translation>Lokale Benutzernamen:</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Neuer Name:</translation>
    </message>
    <message>
        <source>Bad username</source>
        <translation>Ungültiger Benutzername</translation>
    </message>
    <message>
        <source>You must leave at least one username configured!</source>
        <translation>Mindestens ein Benutzername muss eingetragen bleiben!</translation>
    </message>
    <message>
        <source>Can&apos;t delete</source>
        <translation>Löschen nicht möglich</translation>
    </message>
</context>
<context>
    <name>zk::MissedCallsDialog</name>
    <message>
        <source>Call &amp;back</source>
        <translation>&amp;Zurückrufen</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>Missed calls</source>
        <translation>Verpasste Anrufe</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Caller</source>
        <translation>Anrufer</translation>
    </message>
    <message>
        <source>Zandrik couldn&apos;t write the missed calls to %1.</source>
        <translation>Zandrik konnte die verpassten Anrufe nicht in %1 schreiben.</translation>
    </message>
</context>
<context>
    <name>zk::NoticeDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>zk::NotifyingRingPresenter</name>
    <message>
        <source>Talk request</source>
        <translation>Gesprächsanfrage</translation>
    </message>
    <message>
        <source>%1 wants to talk with you.</source>
        <translation>%1 möchte mit Ihnen sprechen.</translation>
    </message>
    <message>
        <source>Talk</source>
        <translation>Sprechen</translation>
    </message>
    <message>
        <source>Refuse</source>
        <translation>Ablehnen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zeigen</translation>
    </message>
</context>
<context>
    <name>zk::OpenTalkDialog</name>
    <message>
        <source>Open Talk Connection</source>
        <translation>Gesprächsverbindung öffnen</translation>
    </message>
    <message>
        <source>&amp;Talk</source>
        <translation>&amp;Sprechen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>A&amp;bbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>To (user@host):</source>
        <translation>An (benutzer@rechner):</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>TTY:</source>
        <translation>TTY:</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>You must specify a username!</source>
        <translation>Bitte geben Sie einen Benutzernamen an!</translation>
    </message>
    <message>
        <source>You must specify a hostname!</source>
        <translation>Bitte geben Sie einen Rechnernamen an!</translation>
    </message>
    <message>
        <source>You must specify a &apos;From&apos; username!</source>
        <translation>Bitte geben Sie einen Benutzernamen für „Von“ an!</translation>
    </message>
</context>
<context>
    <name>zk::RingDialog</name>
    <message>
        <source>Zandrik</source>
        <translation>Zandrik</translation>
    </message>
    <message>
        <source>Brrrrinng!!!</source>
        <translation>Rrrrring!!!</translation>
    </message>
    <message>
        <source>You have a talk request from:</source>
        <translation>Gesprächsanfrage von:</translation>
    </message>
    <message>
        <source>Would you like to:</source>
        <translation>Möchten Sie:</translation>
    </message>
    <message>
        <source>&amp;Talk</source>
        <translation>&amp;Sprechen</translation>
    </message>
    <message>
        <source>&amp;Refuse</source>
        <translation>&amp;Ablehnen</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorieren</translation>
    </message>
</context>
<context>
    <name>zk::SetupFrame</name>
    <message>
        <source>Zandrik Setup</source>
        <translation>Zandrik-Installation</translation>
    </message>
</context>
<context>
    <name>zk::TalkEdit</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
</context>
<context>
    <name>zk::TalkIcon</name>
    <message>
        <source>Click, or press Return, for Zandrik&apos;s menu</source>
        <translation>Klicken oder Eingabe drücken für das Menü von Zandrik</translation>
    </message>
    <message>
        <source>A&amp;nswer Mode</source>
        <translation>A&amp;ntwortmodus</translation>
    </message>
    <message>
        <source>Con&amp;figure</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;General</source>
        <translation>&amp;Allgemein</translation>
    </message>
    <message>
        <source>&amp;Local users</source>
        <translation>&amp;Lokale Benutzer</translation>
    </message>
    <message>
        <source>&amp;Hotlist</source>
        <translation>&amp;Schnellwahl</translation>
    </message>
    <message>
        <source>&amp;Window Style</source>
        <translation>&amp;Fensterstil</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Talk...</source>
        <translation>&amp;Sprechen...</translation>
    </message>
    <message>
        <source>&amp;Answer</source>
        <translation>&amp;Annehmen</translation>
    </message>
    <message>
        <source>&amp;Missed calls</source>
        <translation>&amp;Verpasste Anrufe</translation>
    </message>
    <message>
        <source>A&amp;bout...</source>
        <translation>Ü&amp;ber...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Couldn&apos;t get socket for IP-address determination.  Aborting!</source>
        <translation>Kein Socket für die Bestimmung der IP-Adresse.  Abbruch!</translation>
    </message>
    <message>
        <source>Zandrik couldn&apos;t get your hostname from the system&apos;s socket library.  This could indicate a problem with your system configuration, or a problem with the winsock.  Please talk to your system administrator or network vendor - Zandrik will now abort.  Would you like to look at the relevant Zandrik help page?</source>
        <translation>Zandrik konnte Ihren Rechnernamen nicht von der Socket-Bibliothek des Systems erhalten.  Das kann auf ein Problem mit Ihrer Systemeinrichtung oder mit der Socket-Bibliothek hinweisen.  Bitte wenden Sie sich an Ihre Systemverwaltung oder Ihren Netzwerkanbieter – Zandrik wird jetzt beendet.  Möchten Sie die passende Hilfeseite von Zandrik lesen?</translation>
    </message>
    <message>
        <source>Zandrik couldn&apos;t resolve the hostname it got from gethostname() into an IP address.  This could indicate a problem with your DNS configuration (is your host registered?), or a problem with the system&apos;s socket library.  Please talk to your system administrator or network vendor - Zandrik will now abort.  Would you like to look at the relevant Zandrik help page?</source>
        <translation>Zandrik konnte den von gethostname() gelieferten Rechnernamen nicht in eine IP-Adresse auflösen.  Das kann auf ein Problem mit Ihrer DNS-Einrichtung (ist Ihr Rechner eingetragen?) oder mit der Socket-Bibliothek des Systems hinweisen.  Bitte wenden Sie sich an Ihre Systemverwaltung oder Ihren Netzwerkanbieter – Zandrik wird jetzt beendet.  Möchten Sie die passende Hilfeseite von Zandrik lesen?</translation>
    </message>
    <message>
        <source>gethostbyname() error</source>
        <translation>Fehler in gethostbyname()</translation>
    </message>
    <message>
        <source>Answer mode %1. Press Return, Space or the Menu key for the menu.</source>
        <translation>Antwortmodus %1. Eingabe, Leertaste oder Menütaste öffnen das Menü.</translation>
    </message>
    <message>
        <source>&amp;Missed calls (%1)</source>
        <translation>&amp;Verpasste Anrufe (%1)</translation>
    </message>
    <message>
        <source>Closing Zandrik ends 1 conversation.</source>
        <translation>Wenn Sie Zandrik schließen, endet 1 Gespräch.</translation>
    </message>
    <message numerus="yes">
        <source>Closing Zandrik ends %n conversations.</source>
        <translation>
            <numerusform>Wenn Sie Zandrik schließen, endet %n Gespräch.</numerusform>
            <numerusform>Wenn Sie Zandrik schließen, enden %n Gespräche.</numerusform>
        </translation>
    </message>
    <message>
        <source>Click for the menu</source>
        <translation>Klick öffnet das Menü</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Eingeschaltet</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Ausgeschaltet</translation>
    </message>
</context>
<context>
    <name>zk::TalkWindow</name>
    <message>
        <source>Talk with %1</source>
        <translation>Gespräch mit %1</translation>
    </message>
    <message>
        <source>Your text</source>
        <translation>Ihr Text</translation>
    </message>
    <message>
        <source>Their text</source>
        <translation>Text der Gegenseite</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Try again	Ctrl+T</source>
        <translation>&amp;Erneut versuchen	Ctrl+T</translation>
    </message>
    <message>
        <source>Re-initiate a talk request</source>
        <translation>Die Gesprächsanfrage erneut stellen</translation>
    </message>
    <message>
        <source>&amp;Close connection	Ctrl+Q</source>
        <translation>Verbindung &amp;beenden	Ctrl+Q</translation>
    </message>
    <message>
        <source>Close the connection</source>
        <translation>Die Verbindung beenden</translation>
    </message>
    <message>
        <source>&amp;Add remote user to hotlist</source>
        <translation>Gegenseite zur &amp;Schnellwahl hinzufügen</translation>
    </message>
    <message>
        <source>Add the current user to your hotlist</source>
        <translation>Den aktuellen Gesprächspartner zur Schnellwahl hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Save conversation...</source>
        <translation>Gespräch &amp;speichern...</translation>
    </message>
    <message>
        <source>Save both panes to a text file</source>
        <translation>Beide Bereiche in eine Textdatei speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close this talk window</source>
        <translation>Dieses Gesprächsfenster schließen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Copy	Ctrl+C</source>
        <translation>&amp;Kopieren	Ctrl+C</translation>
    </message>
    <message>
        <source>Copy selected text to the clipboard</source>
        <translation>Den markierten Text in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste	Ctrl+V</source>
        <translation>&amp;Einfügen	Ctrl+V</translation>
    </message>
    <message>
        <source>Paste clipboard text to the talk connection</source>
        <translation>Den Text der Zwischenablage in das Gespräch einfügen</translation>
    </message>
    <message>
        <source>&amp;Configure</source>
        <translation>E&amp;instellungen</translation>
    </message>
    <message>
        <source>&amp;Window Style</source>
        <translation>&amp;Fensterstil</translation>
    </message>
    <message>
        <source>Configure window layout, colors, and fonts</source>
        <translation>Aufteilung, Farben und Schriften des Fensters einstellen</translation>
    </message>
    <message>
        <source>&amp;AutoWrap</source>
        <translation>&amp;Umbruch</translation>
    </message>
    <message>
        <source>Configure remote line length</source>
        <translation>Die Zeilenlänge der Gegenseite einstellen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Index</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>&amp;Using Help</source>
        <translation>&amp;Hilfe benutzen</translation>
    </message>
    <message>
        <source>&amp;About Zandrik...</source>
        <translation>Ü&amp;ber Zandrik...</translation>
    </message>
    <message>
        <source>Save conversation?</source>
        <translation>Gespräch speichern?</translation>
    </message>
    <message>
        <source>Save conversation</source>
        <translation>Gespräch speichern</translation>
    </message>
    <message>
        <source>Zandrik couldn&apos;t save the conversation to %1: %2</source>
        <translation>Zandrik konnte das Gespräch nicht in %1 speichern: %2</translation>
    </message>
    <message>
        <source>Remote Auto-Wrap: OFF</source>
        <translation>Umbruch Gegenseite: AUS</translation>
    </message>
    <message>
        <source>Remote Auto-Wrap: %1 cols</source>
        <translation>Umbruch Gegenseite: %1 Spalten</translation>
    </message>
    <message>
        <source>Connection with %1</source>
        <translation>Verbindung mit %1</translation>
    </message>
    <message>
        <source>CONNECTED</source>
        <translation>VERBUNDEN</translation>
    </message>
    <message>
        <source>Remote Auto-Wrap : OFF (Zandrik detected)</source>
        <translation>Umbruch Gegenseite : AUS (Zandrik erkannt)</translation>
    </message>
</context>
<context>
    <name>zk::WindowStyleDialog</name>
    <message>
        <source>Window Style</source>
        <translation>Fensterstil</translation>
    </message>
    <message>
        <source>A sample of local text</source>
        <translation>Ein Beispiel für eigenen Text</translation>
    </message>
    <message>
        <source>A sample of remote text</source>
        <translation>Ein Beispiel für Text der Gegenseite</translation>
    </message>
    <message>
        <source>Left click = Set text color</source>
        <translation>Linksklick = Textfarbe setzen</translation>
    </message>
    <message>
        <source>Right click = Set background color</source>
        <translation>Rechtsklick = Hintergrundfarbe setzen</translation>
    </message>
    <message>
        <source>&amp;Switch orientation</source>
        <translation>&amp;Ausrichtung wechseln</translation>
    </message>
    <message>
        <source>Choose &amp;font...</source>
        <translation>&amp;Schrift wählen...</translation>
    </message>
    <message>
        <source>&amp;Edit colors</source>
        <translation>&amp;Farben bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Übernehmen</translation>
    </message>
    <message>
        <source>Set &amp;Defaults</source>
        <translation>&amp;Standardwerte</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>A&amp;bbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>zk::WrapSizeDialog</name>
    <message>
        <source>Set Wrap Size</source>
        <translation>Umbruchbreite setzen</translation>
    </message>
    <message>
        <source>Enter # of columns to wrap at:</source>
        <translation>Anzahl der Spalten für den Umbruch:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>The %1 given with %2 is longer than %3 characters.  Ignoring it.</source>
        <translation>Der mit %2 angegebene %1 ist länger als %3 Zeichen.  Er wird nicht beachtet.</translation>
    </message>
    <message>
        <source>The data file is larger than %1 KB, aborting.</source>
        <translation>Die Datendatei ist größer als %1 KB, Abbruch.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open data file, aborting.</source>
        <translation>Die Datendatei konnte nicht geöffnet werden, Abbruch.</translation>
    </message>
    <message>
        <source>Usage is &quot;zandrik [/i inifile] [[/f fromname] user@host [tty#]]&quot;</source>
        <translation>Aufruf: „zandrik [/i inidatei] [[/f absendername] benutzer@rechner [tty#]]“</translation>
    </message>
    <message>
        <source>The character &apos;@&apos; is not allowed in &apos;From&apos; names.  Ignoring command line options.</source>
        <translation>Das Zeichen „@“ ist in „Von“-Namen nicht erlaubt.  Die Befehlszeilenoptionen werden nicht beachtet.</translation>
    </message>
    <message>
        <source>&apos;From&apos; name</source>
        <translation>„Von“-Name</translation>
    </message>
    <message>
        <source>settings file name</source>
        <translation>Name der Einstellungsdatei</translation>
    </message>
    <message>
        <source>log file name</source>
        <translation>Name der Protokolldatei</translation>
    </message>
    <message>
        <source>Unknown option : /%1
%2</source>
        <translation>Unbekannte Option : /%1
%2</translation>
    </message>
    <message>
        <source>If you use a command-line username, it must be of the format &lt;user&gt;@&lt;host&gt;!</source>
        <translation>Ein Benutzername auf der Befehlszeile muss die Form &lt;benutzer&gt;@&lt;rechner&gt; haben!</translation>
    </message>
    <message>
        <source>Command Line: Must include a username before the &apos;@&apos; sign!
%1</source>
        <translation>Befehlszeile: Vor dem „@“ muss ein Benutzername stehen!
%1</translation>
    </message>
    <message>
        <source>Must include a hostname after the &apos;@&apos; sign!
%1</source>
        <translation>Nach dem „@“ muss ein Rechnername stehen!
%1</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; could not be read as a talk target.</source>
        <translation>Die Datei „%1“ konnte nicht als Gesprächsziel gelesen werden.</translation>
    </message>
    <message>
        <source>Zandrik&apos;s options begin with &quot;/&quot;: /%1, not %2.</source>
        <translation>Zandriks Optionen beginnen mit „/“: /%1, nicht %2.</translation>
    </message>
</context>
<context>
    <name>ListEntry</name>
    <message>
        <source>An address</source>
        <translation>Eine Adresse</translation>
    </message>
    <message>
        <source>Address must be in the format &quot;user@hostname&quot;.</source>
        <translation>Die Adresse muss die Form „benutzer@rechnername“ haben.</translation>
    </message>
    <message>
        <source>%1 cannot contain &apos;%2&apos; or &apos;%3&apos;.</source>
        <translation>%1 darf weder „%2“ noch „%3“ enthalten.</translation>
    </message>
    <message>
        <source>%1 cannot contain control characters.</source>
        <translation>%1 darf keine Steuerzeichen enthalten.</translation>
    </message>
    <message>
        <source>%1 cannot begin with a blank.</source>
        <translation>%1 darf nicht mit einem Leerzeichen beginnen.</translation>
    </message>
    <message>
        <source>A local user name</source>
        <translation>Ein lokaler Benutzername</translation>
    </message>
    <message>
        <source>Names must not contain &apos;@&apos; or spaces.</source>
        <translation>Namen dürfen weder „@“ noch Leerzeichen enthalten.</translation>
    </message>
</context>
<context>
    <name>PrivacyStatus</name>
    <message>
        <source>Encrypted and verified: %1</source>
        <translation>Verschlüsselt und überprüft: %1</translation>
    </message>
    <message>
        <source>Encrypted and verified</source>
        <translation>Verschlüsselt und überprüft</translation>
    </message>
    <message>
        <source>Encrypted (key seen before)</source>
        <translation>Verschlüsselt (Schlüssel schon bekannt)</translation>
    </message>
    <message>
        <source>Encrypted (new key): compare the code %1</source>
        <translation>Verschlüsselt (neuer Schlüssel): vergleichen Sie den Code %1</translation>
    </message>
    <message>
        <source>Encrypted (new key, code %1)</source>
        <translation>Verschlüsselt (neuer Schlüssel, Code %1)</translation>
    </message>
    <message>
        <source>Encrypted, but the key of %1 has changed: nothing is shown or sent until you choose</source>
        <translation>Verschlüsselt, aber der Schlüssel von %1 hat sich geändert: nichts wird angezeigt oder gesendet, bis Sie entscheiden</translation>
    </message>
    <message>
        <source>Encrypted, with a changed key</source>
        <translation>Verschlüsselt, mit geändertem Schlüssel</translation>
    </message>
    <message>
        <source>%1 used encryption before; this conversation is not encrypted</source>
        <translation>%1 hat früher verschlüsselt; dieses Gespräch ist nicht verschlüsselt</translation>
    </message>
    <message>
        <source>Not encrypted, although %1 used encryption before</source>
        <translation>Nicht verschlüsselt, obwohl %1 früher verschlüsselt hat</translation>
    </message>
    <message>
        <source>Not encrypted (the other side&apos;s program cannot encrypt)</source>
        <translation>Nicht verschlüsselt (das Programm der Gegenseite kann nicht verschlüsseln)</translation>
    </message>
    <message>
        <source>Not encrypted (encrypted conversations are turned off here)</source>
        <translation>Nicht verschlüsselt (verschlüsselte Gespräche sind hier ausgeschaltet)</translation>
    </message>
    <message>
        <source>Not encrypted</source>
        <translation>Nicht verschlüsselt</translation>
    </message>
    <message>
        <source>Not connected: the secure connection was not made</source>
        <translation>Nicht verbunden: die sichere Verbindung kam nicht zustande</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
</context>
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
    <name>SecureConnection</name>
    <message>
        <source>The secure connection failed</source>
        <translation>Die sichere Verbindung ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The secure connection was not made within 10 seconds</source>
        <translation>Die sichere Verbindung kam nicht innerhalb von 10 Sekunden zustande</translation>
    </message>
    <message>
        <source>The other side sent no usable certificate</source>
        <translation>Die Gegenseite hat kein brauchbares Zertifikat gesendet</translation>
    </message>
    <message>
        <source>The other side&apos;s certificate holds a key of another type than Ed25519</source>
        <translation>Das Zertifikat der Gegenseite enthält einen Schlüssel eines anderen Typs als Ed25519</translation>
    </message>
    <message>
        <source>The other side&apos;s certificate is not signed by its own key</source>
        <translation>Das Zertifikat der Gegenseite ist nicht mit ihrem eigenen Schlüssel signiert</translation>
    </message>
    <message>
        <source>The other side&apos;s key could not be read</source>
        <translation>Der Schlüssel der Gegenseite konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>The other side sent a record larger than TLS allows</source>
        <translation>Die Gegenseite hat einen größeren Datensatz gesendet, als TLS erlaubt</translation>
    </message>
    <message>
        <source>The other side closed the secure connection during the handshake</source>
        <translation>Die Gegenseite hat die sichere Verbindung während des Verbindungsaufbaus geschlossen</translation>
    </message>
    <message>
        <source>The other side proved no key</source>
        <translation>Die Gegenseite hat keinen Schlüssel nachgewiesen</translation>
    </message>
    <message>
        <source>The other side does not speak TLS</source>
        <translation>Die Gegenseite spricht kein TLS</translation>
    </message>
    <message>
        <source>The other side sent bytes that are not TLS</source>
        <translation>Die Gegenseite hat Bytes gesendet, die kein TLS sind</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Zandrik requires at least one local username, to be used as the default &apos;from&apos; name - please click &apos;OK&apos; and then enter a username in the dialog box.</source>
        <translation>Zandrik braucht mindestens einen lokalen Benutzernamen als Standard-Absender – bitte klicken Sie auf „OK“ und geben Sie dann im Dialog einen Benutzernamen ein.</translation>
    </message>
    <message>
        <source>No usernames configured.  Aborting.</source>
        <translation>Keine Benutzernamen eingetragen.  Abbruch.</translation>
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
    <name>SocketErrorWords</name>
    <message>
        <source>Try again; if it keeps happening, start Zandrik with /v 3 and report what its log says.</source>
        <translation>Versuchen Sie es erneut; wenn es wieder geschieht, starten Sie Zandrik mit /v 3 und melden Sie, was im Protokoll steht.</translation>
    </message>
    <message>
        <source>Check the network connection and the host&apos;s address, then try again.</source>
        <translation>Prüfen Sie die Netzwerkverbindung und die Adresse des Rechners und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Check the spelling of the host name, or call the host by its IP address (user@192.0.2.5); &quot;getent hosts NAME&quot; in a terminal shows what this machine knows of a name.</source>
        <translation>Prüfen Sie die Schreibweise des Rechnernamens oder rufen Sie den Rechner über seine IP-Adresse an (benutzer@192.0.2.5); „getent hosts NAME“ in einem Terminal zeigt, was dieser Rechner über einen Namen weiß.</translation>
    </message>
    <message>
        <source>A system call was interrupted.</source>
        <translation>Ein Systemaufruf wurde unterbrochen.</translation>
    </message>
    <message>
        <source>Try again.</source>
        <translation>Versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The socket had already been closed.</source>
        <translation>Der Socket war bereits geschlossen.</translation>
    </message>
    <message>
        <source>Linux refused the permission for this.</source>
        <translation>Linux hat die Berechtigung dafür verweigert.</translation>
    </message>
    <message>
        <source>Ports below 1024 (the talk ports 517 and 518 among them) need a grant: sudo setcap cap_net_bind_service=+ep on the program; a firewall rule can refuse it too.</source>
        <translation>Ports unter 1024 (darunter die Talk-Ports 517 und 518) brauchen eine Freigabe: sudo setcap cap_net_bind_service=+ep auf das Programm; auch eine Firewall-Regel kann sie verweigern.</translation>
    </message>
    <message>
        <source>The system was handed an address it cannot use.</source>
        <translation>Das System erhielt eine Adresse, die es nicht verwenden kann.</translation>
    </message>
    <message>
        <source>The system refused the request as invalid.</source>
        <translation>Das System hat die Anforderung als ungültig abgelehnt.</translation>
    </message>
    <message>
        <source>The program has run out of file descriptors.</source>
        <translation>Dem Programm sind die Dateideskriptoren ausgegangen.</translation>
    </message>
    <message>
        <source>Close some talk windows, or raise the limit (ulimit -n) before starting Zandrik.</source>
        <translation>Schließen Sie einige Gesprächsfenster oder erhöhen Sie die Grenze (ulimit -n), bevor Sie Zandrik starten.</translation>
    </message>
    <message>
        <source>The operation would have had to wait.</source>
        <translation>Der Vorgang hätte warten müssen.</translation>
    </message>
    <message>
        <source>An earlier operation on the socket has not finished.</source>
        <translation>Ein früherer Vorgang auf dem Socket ist noch nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>A datagram had no address to go to.</source>
        <translation>Ein Datagramm hatte keine Zieladresse.</translation>
    </message>
    <message>
        <source>A message was too long for the socket.</source>
        <translation>Eine Nachricht war zu lang für den Socket.</translation>
    </message>
    <message>
        <source>This kind of socket is not available on this system.</source>
        <translation>Diese Art Socket gibt es auf diesem System nicht.</translation>
    </message>
    <message>
        <source>Zandrik needs IPv4 UDP and TCP sockets: check that the kernel offers them.</source>
        <translation>Zandrik braucht IPv4-Sockets für UDP und TCP: Prüfen Sie, ob der Kernel sie anbietet.</translation>
    </message>
    <message>
        <source>A socket option is not available on this system.</source>
        <translation>Eine Socket-Option gibt es auf diesem System nicht.</translation>
    </message>
    <message>
        <source>The socket does not support this operation.</source>
        <translation>Der Socket unterstützt diesen Vorgang nicht.</translation>
    </message>
    <message>
        <source>IPv4 is not available on this system.</source>
        <translation>IPv4 ist auf diesem System nicht verfügbar.</translation>
    </message>
    <message>
        <source>Zandrik needs IPv4: check that the kernel offers it.</source>
        <translation>Zandrik braucht IPv4: Prüfen Sie, ob der Kernel es anbietet.</translation>
    </message>
    <message>
        <source>Another program already uses this address and port.</source>
        <translation>Ein anderes Programm verwendet diese Adresse und diesen Port bereits.</translation>
    </message>
    <message>
        <source>Close the other talk program or daemon (&quot;sudo ss -ulpn&quot; shows who holds UDP 517 and 518; an inetd running talkd is a common one), then start Zandrik again.</source>
        <translation>Beenden Sie das andere Talk-Programm oder den anderen Dienst („sudo ss -ulpn“ zeigt, wer UDP 517 und 518 belegt; häufig ist es ein inetd, der talkd startet) und starten Sie Zandrik erneut.</translation>
    </message>
    <message>
        <source>This machine does not have that address (any more).</source>
        <translation>Dieser Rechner hat diese Adresse nicht (mehr).</translation>
    </message>
    <message>
        <source>The network may have changed since Zandrik started: start Zandrik again.</source>
        <translation>Das Netzwerk hat sich seit dem Start von Zandrik vielleicht geändert: Starten Sie Zandrik erneut.</translation>
    </message>
    <message>
        <source>The network is down.</source>
        <translation>Das Netzwerk ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Check the network connection, then try again.</source>
        <translation>Prüfen Sie die Netzwerkverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>There is no route to that network.</source>
        <translation>Es gibt keinen Weg zu diesem Netzwerk.</translation>
    </message>
    <message>
        <source>The network broke the connection off.</source>
        <translation>Das Netzwerk hat die Verbindung abgebrochen.</translation>
    </message>
    <message>
        <source>Call again.</source>
        <translation>Rufen Sie erneut an.</translation>
    </message>
    <message>
        <source>The connection was broken off on this machine.</source>
        <translation>Die Verbindung wurde auf diesem Rechner abgebrochen.</translation>
    </message>
    <message>
        <source>The other side broke the connection off.</source>
        <translation>Die Gegenseite hat die Verbindung abgebrochen.</translation>
    </message>
    <message>
        <source>The system ran out of memory for the network.</source>
        <translation>Dem System ist der Speicher für das Netzwerk ausgegangen.</translation>
    </message>
    <message>
        <source>Close some connections or programs, then try again.</source>
        <translation>Schließen Sie einige Verbindungen oder Programme und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The socket was connected already.</source>
        <translation>Der Socket war bereits verbunden.</translation>
    </message>
    <message>
        <source>The connection had already ended.</source>
        <translation>Die Verbindung war bereits beendet.</translation>
    </message>
    <message>
        <source>The connection had already been closed for sending.</source>
        <translation>Die Verbindung war zum Senden bereits geschlossen.</translation>
    </message>
    <message>
        <source>The other host did not answer in time.</source>
        <translation>Der andere Rechner hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>Check that the host is up and reachable (ping it), then try again.</source>
        <translation>Prüfen Sie, ob der Rechner läuft und erreichbar ist (mit ping), und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The other host refused the connection: nothing listens on that port.</source>
        <translation>Der andere Rechner hat die Verbindung abgelehnt: An diesem Port wartet niemand.</translation>
    </message>
    <message>
        <source>The other side may have given the call up; call again.</source>
        <translation>Die Gegenseite hat den Anruf vielleicht aufgegeben; rufen Sie erneut an.</translation>
    </message>
    <message>
        <source>A path could not be followed.</source>
        <translation>Einem Pfad konnte nicht gefolgt werden.</translation>
    </message>
    <message>
        <source>A name was too long.</source>
        <translation>Ein Name war zu lang.</translation>
    </message>
    <message>
        <source>Use a shorter name.</source>
        <translation>Verwenden Sie einen kürzeren Namen.</translation>
    </message>
    <message>
        <source>That host is down.</source>
        <translation>Dieser Rechner ist nicht in Betrieb.</translation>
    </message>
    <message>
        <source>That host cannot be reached.</source>
        <translation>Dieser Rechner ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The host name is not known: no name server has an address for it.</source>
        <translation>Der Rechnername ist unbekannt: Kein Namensserver kennt eine Adresse dafür.</translation>
    </message>
    <message>
        <source>The host name is not known: no name server gave an answer for it (they may be out of reach).</source>
        <translation>Der Rechnername ist unbekannt: Kein Namensserver hat darauf geantwortet (sie sind vielleicht nicht erreichbar).</translation>
    </message>
    <message>
        <source>The name look-up failed in this machine&apos;s resolver.</source>
        <translation>Die Namensauflösung auf diesem Rechner ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Check the resolver&apos;s settings (/etc/resolv.conf, /etc/nsswitch.conf), or call the host by its IP address.</source>
        <translation>Prüfen Sie die Einstellungen der Namensauflösung (/etc/resolv.conf, /etc/nsswitch.conf) oder rufen Sie den Rechner über seine IP-Adresse an.</translation>
    </message>
    <message>
        <source>The host name is known but has no IPv4 address.</source>
        <translation>Der Rechnername ist bekannt, hat aber keine IPv4-Adresse.</translation>
    </message>
    <message>
        <source>Talk works over IPv4 only: call the host by an IPv4 address.</source>
        <translation>Talk funktioniert nur über IPv4: Rufen Sie den Rechner über eine IPv4-Adresse an.</translation>
    </message>
    <message>
        <source>The system reported an unexpected socket error.</source>
        <translation>Das System meldete einen unerwarteten Socket-Fehler.</translation>
    </message>
</context>
<context>
    <name>SocketErrors</name>
    <message>
        <source>socket() returned -1 in open_socket</source>
        <translation>socket() gab in open_socket -1 zurück</translation>
    </message>
    <message>
        <source>Binding local socket</source>
        <translation>Binden des lokalen Sockets</translation>
    </message>
    <message>
        <source>Bad address for socket</source>
        <translation>Ungültige Adresse für den Socket</translation>
    </message>
    <message>
        <source>Bad socket in init_dgram</source>
        <translation>Ungültiger Socket in init_dgram</translation>
    </message>
    <message>
        <source>Couldn&apos;t bind control socket</source>
        <translation>Steuer-Socket konnte nicht gebunden werden</translation>
    </message>
    <message>
        <source>Bad address for ctl socket</source>
        <translation>Ungültige Adresse für den Steuer-Socket</translation>
    </message>
    <message>
        <source>Couldn&apos;t watch control socket</source>
        <translation>Steuer-Socket konnte nicht überwacht werden</translation>
    </message>
    <message>
        <source>Zandrik : %1</source>
        <translation>Zandrik : %1</translation>
    </message>
    <message>
        <source>Couldn&apos;t initiate async hostname resolution</source>
        <translation>Die Auflösung des Rechnernamens konnte nicht gestartet werden</translation>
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
    <message>
        <source>Zandrik follows a link to its settings only when the link and the file it names are yours, and %1 is not.  Aborting.</source>
        <translation>Zandrik folgt einem Link zu seinen Einstellungen nur, wenn der Link und die Datei, auf die er verweist, Ihnen gehören, und %1 tut das nicht.  Abbruch.</translation>
    </message>
</context>
<context>
    <name>TalkCodes</name>
    <message>
        <source>Your party is not logged on</source>
        <translation>Ihr Gesprächspartner ist nicht angemeldet</translation>
    </message>
    <message>
        <source>Target machine is too confused to talk to us</source>
        <translation>Der Zielrechner ist zu verwirrt, um mit uns zu sprechen</translation>
    </message>
    <message>
        <source>Target machine does not recognize us</source>
        <translation>Der Zielrechner erkennt uns nicht</translation>
    </message>
    <message>
        <source>Your party is refusing messages</source>
        <translation>Ihr Gesprächspartner nimmt keine Nachrichten an</translation>
    </message>
    <message>
        <source>Target machine can not handle remote talk</source>
        <translation>Der Zielrechner kann keine entfernten Gespräche führen</translation>
    </message>
    <message>
        <source>Target machine indicates protocol mismatch</source>
        <translation>Der Zielrechner meldet ein abweichendes Protokoll</translation>
    </message>
    <message>
        <source>Target machine indicates protocol botch (addr)</source>
        <translation>Der Zielrechner meldet einen Protokollfehler (addr)</translation>
    </message>
    <message>
        <source>Target machine indicates protocol botch (ctl_addr)</source>
        <translation>Der Zielrechner meldet einen Protokollfehler (ctl_addr)</translation>
    </message>
</context>
<context>
    <name>TalkConnection</name>
    <message>
        <source>Connected!!</source>
        <translation>Verbunden!!</translation>
    </message>
    <message>
        <source>%1 KiB waiting to be sent: your party is not reading</source>
        <translation>%1 KiB warten auf das Senden: Ihr Gesprächspartner liest nicht</translation>
    </message>
</context>
<context>
    <name>TalkDaemon</name>
    <message>
        <source>Some other process seems to have already bound the %1 socket - this usually means you have some other talk program already running.  Please shut it down and then try Zandrik again.</source>
        <translation>Ein anderer Prozess hat den %1-Socket anscheinend bereits gebunden – meist läuft schon ein anderes Talk-Programm.  Bitte beenden Sie es und starten Sie Zandrik erneut.</translation>
    </message>
    <message>
        <source>Error binding socket - Zandrik aborting!</source>
        <translation>Fehler beim Binden des Sockets – Zandrik bricht ab!</translation>
    </message>
    <message>
        <source>Unknown message %1</source>
        <translation>Unbekannte Nachricht %1</translation>
    </message>
    <message>
        <source>Talkd Socket Error</source>
        <translation>Fehler am Talkd-Socket</translation>
    </message>
    <message>
        <source>OTalkd Socket Error</source>
        <translation>Fehler am OTalkd-Socket</translation>
    </message>
    <message>
        <source>Error sending response!</source>
        <translation>Fehler beim Senden der Antwort!</translation>
    </message>
    <message>
        <source>Ctl Socket Error</source>
        <translation>Fehler am Steuer-Socket</translation>
    </message>
    <message>
        <source>The talk ports 517 and 518 are privileged on Linux.  To let Zandrik use them, run once (again after each update of the program):</source>
        <translation>Die Talk-Ports 517 und 518 sind unter Linux privilegiert.  Damit Zandrik sie verwenden darf, führen Sie einmal aus (und erneut nach jeder Aktualisierung des Programms):</translation>
    </message>
    <message>
        <source>The talk ports 517 and 518 are privileged on Linux.  To let Zandrik use them, run once as root (again after each update of the program):</source>
        <translation>Die Talk-Ports 517 und 518 sind unter Linux privilegiert.  Damit Zandrik sie verwenden darf, führen Sie einmal als root aus (und erneut nach jeder Aktualisierung des Programms):</translation>
    </message>
    <message>
        <source>or allow the low ports to every program, until the next reboot, with:</source>
        <translation>oder erlauben Sie die niedrigen Ports bis zum nächsten Neustart jedem Programm mit:</translation>
    </message>
    <message>
        <source>Zandrik cannot use the talk ports.</source>
        <translation>Zandrik kann die Talk-Ports nicht verwenden.</translation>
    </message>
    <message>
        <source>UDP port %1 is taken.  This shows which program holds it (run as root to see every user&apos;s):</source>
        <translation>UDP-Port %1 ist belegt.  Dies zeigt, welches Programm ihn hält (als root ausgeführt, für die Programme aller Benutzer):</translation>
    </message>
    <message>
        <source>The usual holder is the inetd that Debian&apos;s talkd package brings.</source>
        <translation>Meist ist es der inetd, den Debians talkd-Paket mitbringt.</translation>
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
    <message>
        <source>Not connecting to %1 (not the host called)</source>
        <translation>Keine Verbindung zu %1 (nicht der angerufene Rechner)</translation>
    </message>
    <message>
        <source>Host not found</source>
        <translation>Rechner nicht gefunden</translation>
    </message>
    <message>
        <source>No IP address associated with name</source>
        <translation>Zu diesem Namen gibt es keine IP-Adresse</translation>
    </message>
    <message>
        <source>Error code %1</source>
        <translation>Fehlercode %1</translation>
    </message>
    <message>
        <source>Couldn&apos;t resolve hostname!  (%1)</source>
        <translation>Der Rechnername konnte nicht aufgelöst werden!  (%1)</translation>
    </message>
    <message>
        <source>Talk with %1</source>
        <translation>Gespräch mit %1</translation>
    </message>
    <message>
        <source>The caller&apos;s invitation has an address we cannot use</source>
        <translation>Die Einladung des Anrufers enthält eine Adresse, die wir nicht verwenden können</translation>
    </message>
    <message>
        <source>%1 (talking in clear)</source>
        <translation>%1 (Gespräch unverschlüsselt)</translation>
    </message>
    <message>
        <source>Talk with %1 (key changed)</source>
        <translation>Gespräch mit %1 (Schlüssel geändert)</translation>
    </message>
    <message>
        <source>Talk with %1 (new key)</source>
        <translation>Gespräch mit %1 (neuer Schlüssel)</translation>
    </message>
    <message>
        <source>Talk with %1 (key matches)</source>
        <translation>Gespräch mit %1 (Schlüssel stimmt)</translation>
    </message>
</context>
<context>
    <name>Transcript</name>
    <message>
        <source>Zandrik conversation</source>
        <translation>Zandrik-Gespräch</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Begonnen: %1</translation>
    </message>
    <message>
        <source>Between: %1 (here) and %2</source>
        <translation>Zwischen: %1 (hier) und %2</translation>
    </message>
    <message>
        <source>=== %1 (here) ===</source>
        <translation>=== %1 (hier) ===</translation>
    </message>
    <message>
        <source>Privacy: %1</source>
        <translation>Vertraulichkeit: %1</translation>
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
    <name>WaveFile</name>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>es ist keine Datei</translation>
    </message>
    <message>
        <source>the file cannot be read (%1)</source>
        <translation>die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>it is not a wave file</source>
        <translation>es ist keine Wave-Datei</translation>
    </message>
    <message>
        <source>its format header is damaged</source>
        <translation>ihr Formatkopf ist beschädigt</translation>
    </message>
    <message>
        <source>its sound is compressed (only plain PCM wave files play)</source>
        <translation>ihr Klang ist komprimiert (nur einfache PCM-Wave-Dateien werden abgespielt)</translation>
    </message>
    <message>
        <source>it has %1 bits per sample (only 8 and 16 play)</source>
        <translation>sie hat %1 Bit pro Abtastwert (nur 8 und 16 werden abgespielt)</translation>
    </message>
    <message>
        <source>its format header is missing</source>
        <translation>ihr Formatkopf fehlt</translation>
    </message>
    <message>
        <source>it holds no sound</source>
        <translation>sie enthält keinen Klang</translation>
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
    <message>
        <source>(this zndrk32 runs from its build folder, not an installed one: the entry would break at the next build)</source>
        <translation>(dieses zndrk32 läuft aus seinem Build-Ordner, nicht aus einer Installation: der Eintrag wäre nach dem nächsten Build kaputt)</translation>
    </message>
    <message>
        <source>Offer encrypted conversations to other Zandrik desktops</source>
        <translation>Anderen Zandrik-Desktops verschlüsselte Gespräche anbieten</translation>
    </message>
    <message>
        <source>P&amp;inned parties...</source>
        <translation>Gespe&amp;icherte Gegenstellen...</translation>
    </message>
    <message>
        <source>This desktop has no notification area (system tray): Zandrik keeps its window.</source>
        <translation>Dieser Desktop hat keinen Benachrichtigungsbereich (System-Tray): Zandrik behält sein Fenster.</translation>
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
    <name>zk::KeyChangeDialog</name>
    <message>
        <source>Key changed: %1</source>
        <translation>Schlüssel geändert: %1</translation>
    </message>
    <message>
        <source>The key of %1 has changed.</source>
        <translation>Der Schlüssel von %1 hat sich geändert.</translation>
    </message>
    <message>
        <source>an unknown time</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>%1 talked to you before with another key, first seen %2. Either %1 has a new key (a new or reinstalled computer), or someone between the two of you is reading along. Nothing is shown or sent until you choose.</source>
        <translation>%1 hat früher mit einem anderen Schlüssel mit Ihnen gesprochen, zuerst gesehen: %2. Entweder hat %1 einen neuen Schlüssel (ein neuer oder neu installierter Rechner), oder jemand zwischen Ihnen beiden liest mit. Nichts wird angezeigt oder gesendet, bis Sie entscheiden.</translation>
    </message>
    <message>
        <source>You had compared the code with %1 and marked the old key as verified.</source>
        <translation>Sie hatten den Code mit %1 verglichen und den alten Schlüssel als überprüft markiert.</translation>
    </message>
    <message>
        <source>The old key had not been verified.</source>
        <translation>Der alte Schlüssel war nicht überprüft worden.</translation>
    </message>
    <message>
        <source>Old key:</source>
        <translation>Alter Schlüssel:</translation>
    </message>
    <message>
        <source>New key:</source>
        <translation>Neuer Schlüssel:</translation>
    </message>
    <message>
        <source>If you are not sure, hang up and ask %1 by phone whether their key changed.</source>
        <translation>Wenn Sie unsicher sind, legen Sie auf und fragen Sie %1 telefonisch, ob sich der Schlüssel geändert hat.</translation>
    </message>
    <message>
        <source>&amp;Hang up</source>
        <translation>&amp;Auflegen</translation>
    </message>
    <message>
        <source>&amp;Trust the new key</source>
        <translation>Dem neuen Schlüssel &amp;vertrauen</translation>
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
    <name>zk::MissedCallNotifier</name>
    <message>
        <source>Missed call</source>
        <translation>Verpasster Anruf</translation>
    </message>
    <message>
        <source>Missed call from %1@%2, for %3 at %4.</source>
        <translation>Verpasster Anruf von %1@%2, für %3 um %4.</translation>
    </message>
    <message>
        <source>Call back</source>
        <translation>Zurückrufen</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zeigen</translation>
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
    <name>zk::PinnedPartiesDialog</name>
    <message>
        <source>&amp;Forget...</source>
        <translation>&amp;Vergessen...</translation>
    </message>
    <message>
        <source>Mark as &amp;verified</source>
        <translation>Als ü&amp;berprüft markieren</translation>
    </message>
    <message>
        <source>Pinned parties</source>
        <translation>Gespeicherte Gegenstellen</translation>
    </message>
    <message>
        <source>Party</source>
        <translation>Gegenstelle</translation>
    </message>
    <message>
        <source>Other names and addresses</source>
        <translation>Weitere Namen und Adressen</translation>
    </message>
    <message>
        <source>First seen</source>
        <translation>Zuerst gesehen</translation>
    </message>
    <message>
        <source>Verified</source>
        <translation>Überprüft</translation>
    </message>
    <message>
        <source>Key fingerprint</source>
        <translation>Schlüssel-Fingerabdruck</translation>
    </message>
    <message>
        <source>No parties yet. The first key another Zandrik desktop uses in an encrypted conversation is pinned here.</source>
        <translation>Noch keine Gegenstellen. Der erste Schlüssel, den ein anderer Zandrik-Desktop in einem verschlüsselten Gespräch verwendet, wird hier gespeichert.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>&amp;Unmark as verified</source>
        <translation>Ü&amp;berprüft-Markierung entfernen</translation>
    </message>
    <message>
        <source>Key of %1:
%2</source>
        <translation>Schlüssel von %1:
%2</translation>
    </message>
    <message>
        <source>Forget the key of %1? The next encrypted conversation with %1 pins whatever key it brings, without a warning.</source>
        <translation>Den Schlüssel von %1 vergessen? Das nächste verschlüsselte Gespräch mit %1 speichert ohne Warnung jeden Schlüssel, den es mitbringt.</translation>
    </message>
    <message>
        <source>Zandrik can&apos;t use the pinned parties file %1: %2. It is left as it is.</source>
        <translation>Zandrik kann die Datei der gespeicherten Gegenstellen %1 nicht verwenden: %2. Sie bleibt, wie sie ist.</translation>
    </message>
    <message>
        <source>Zandrik couldn&apos;t change the pinned parties: %1.</source>
        <translation>Zandrik konnte die gespeicherten Gegenstellen nicht ändern: %1.</translation>
    </message>
</context>
<context>
    <name>zk::ReceivedPane</name>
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
    <name>zk::Ring</name>
    <message>
        <source>%1 via %2</source>
        <translation>%1 über %2</translation>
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
    <message>
        <source>Sorry, Zandrik only supports pasting of up to 10K of data at a time.</source>
        <translation>Zandrik kann leider höchstens 10K Daten auf einmal einfügen.</translation>
    </message>
    <message>
        <source>Clipboard Data Too Long!</source>
        <translation>Daten in der Zwischenablage zu lang!</translation>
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
    <message>
        <source>1 missed call</source>
        <translation>1 verpasster Anruf</translation>
    </message>
    <message numerus="yes">
        <source>%n missed calls</source>
        <translation>
            <numerusform>%n verpasster Anruf</numerusform>
            <numerusform>%n verpasste Anrufe</numerusform>
        </translation>
    </message>
    <message>
        <source>Answer mode %1.%2 Press Return, Space or the Menu key for the menu.</source>
        <translation>Antwortmodus %1.%2 Eingabe, Leertaste oder Menütaste öffnen das Menü.</translation>
    </message>
    <message>
        <source>1 other talk window holds text that is not saved.</source>
        <translation>1 weiteres Gesprächsfenster enthält Text, der nicht gespeichert ist.</translation>
    </message>
    <message>
        <source>1 talk window holds text that is not saved.</source>
        <translation>1 Gesprächsfenster enthält Text, der nicht gespeichert ist.</translation>
    </message>
    <message numerus="yes">
        <source>%n other talk windows hold text that is not saved.</source>
        <translation>
            <numerusform>%n weiteres Gesprächsfenster enthält Text, der nicht gespeichert ist.</numerusform>
            <numerusform>%n weitere Gesprächsfenster enthalten Text, der nicht gespeichert ist.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n talk windows hold text that is not saved.</source>
        <translation>
            <numerusform>%n Gesprächsfenster enthält Text, der nicht gespeichert ist.</numerusform>
            <numerusform>%n Gesprächsfenster enthalten Text, der nicht gespeichert ist.</numerusform>
        </translation>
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
    <message>
        <source>Mark as verified</source>
        <translation>Als überprüft markieren</translation>
    </message>
    <message>
        <source>The code matches the one the other person sees</source>
        <translation>Der Code stimmt mit dem überein, den die andere Person sieht</translation>
    </message>
    <message>
        <source>── New call, %1 ──</source>
        <translation>── Neuer Anruf, %1 ──</translation>
    </message>
</context>
<context>
    <name>zk::VerificationCodeView</name>
    <message>
        <source>Mark as &amp;verified</source>
        <translation>Als ü&amp;berprüft markieren</translation>
    </message>
    <message>
        <source>Code to compare:</source>
        <translation>Zu vergleichender Code:</translation>
    </message>
    <message>
        <source>Verified</source>
        <translation>Überprüft</translation>
    </message>
    <message>
        <source>Press once you and the other person read each other the same code</source>
        <translation>Drücken Sie, sobald Sie und die andere Person einander denselben Code vorgelesen haben</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Prüfcode</translation>
    </message>
    <message>
        <source>Code to compare: %1</source>
        <translation>Zu vergleichender Code: %1</translation>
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

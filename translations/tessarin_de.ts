<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Accessibility</name>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
</context>
<context>
    <name>AccountKeyring</name>
    <message>
        <source>No keyring service runs on this desktop, so accounts cannot be remembered.</source>
        <translation>Auf diesem Desktop läuft kein Schlüsselbund-Dienst, daher können keine Konten gespeichert werden.</translation>
    </message>
    <message>
        <source>The desktop&apos;s keyring refused to keep the account (it may be locked).</source>
        <translation>Der Schlüsselbund des Desktops hat das Konto nicht gespeichert (vielleicht ist er gesperrt).</translation>
    </message>
</context>
<context>
    <name>BoardCursor</name>
    <message>
        <source>light square</source>
        <translation>helles Feld</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>Board, %1, %2</source>
        <translation>Brett, %1, %2</translation>
    </message>
    <message>
        <source>, carrying %1</source>
        <translation>, trägt %1</translation>
    </message>
    <message>
        <source>Arrow keys choose a square. Space or Enter picks up the piece there and, pressed again, puts it down in the chosen square. Esc lets go of it. K crowns the piece there, or takes its crown off.</source>
        <translation>Die Pfeiltasten wählen ein Feld. Leertaste oder Eingabe nimmt den Stein dort auf und setzt ihn, erneut gedrückt, auf das gewählte Feld. Esc lässt ihn los. K krönt den Stein dort oder nimmt ihm die Krone ab.</translation>
    </message>
</context>
<context>
    <name>BoardKeeper</name>
    <message>
        <source>Nobody in the room sent the board, so it may differ from the others&apos;.</source>
        <translation>Niemand im Raum hat das Brett geschickt; es kann daher von dem der anderen abweichen.</translation>
    </message>
</context>
<context>
    <name>BoardView</name>
    <message>
        <source>Flip board</source>
        <translation>Brett drehen</translation>
    </message>
    <message>
        <source>You are moving black: Flip board (Ctrl+F, or the board&apos;s menu) puts your pieces at the bottom. Only your view turns.</source>
        <translation>Du ziehst Schwarz: „Brett drehen“ (Strg+F oder das Menü des Bretts) stellt deine Steine nach unten. Nur deine Ansicht dreht sich.</translation>
    </message>
    <message>
        <source>Take crown off %1</source>
        <translation>Krone von %1 abnehmen</translation>
    </message>
    <message>
        <source>Crown %1</source>
        <translation>%1 krönen</translation>
    </message>
</context>
<context>
    <name>ConnectionLook</name>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinde …</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
</context>
<context>
    <name>EnterOptions</name>
    <message>
        <source>Join Game Options</source>
        <translation>Spiel beitreten</translation>
    </message>
    <message>
        <source>Select or type your Alias:</source>
        <translation>Alias wählen oder eingeben:</translation>
    </message>
    <message>
        <source>Select or type the chat room:</source>
        <translation>Chatraum wählen oder eingeben:</translation>
    </message>
    <message>
        <source>Type the chat room topic:</source>
        <translation>Thema des Chatraums:</translation>
    </message>
    <message>
        <source>Set Topic</source>
        <translation>Thema setzen</translation>
    </message>
    <message>
        <source>Get Topic</source>
        <translation>Thema holen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Alias</source>
        <translation>Alias</translation>
    </message>
    <message>
        <source>Chat room</source>
        <translation>Chatraum</translation>
    </message>
    <message>
        <source>Chat room topic</source>
        <translation>Thema des Chatraums</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
</context>
<context>
    <name>GameRecordWindow</name>
    <message>
        <source>black %1</source>
        <translation>Schwarz %1</translation>
    </message>
    <message>
        <source>white %1</source>
        <translation>Weiß %1</translation>
    </message>
    <message>
        <source>dead-piece area</source>
        <translation>Ablage</translation>
    </message>
    <message>
        <source>light square</source>
        <translation>helles Feld</translation>
    </message>
    <message>
        <source>off the board</source>
        <translation>neben dem Brett</translation>
    </message>
    <message>
        <source>Game record</source>
        <translation>Spielprotokoll</translation>
    </message>
    <message>
        <source>Moves seen</source>
        <translation>Gesehene Züge</translation>
    </message>
    <message>
        <source>&amp;First</source>
        <translation>&amp;Anfang</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>F&amp;orward</source>
        <translation>&amp;Vor</translation>
    </message>
    <message>
        <source>&amp;Last</source>
        <translation>&amp;Ende</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren …</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>&amp;Importieren …</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>New game by %1</source>
        <translation>Neues Spiel von %1</translation>
    </message>
    <message>
        <source>New game</source>
        <translation>Neues Spiel</translation>
    </message>
    <message>
        <source>Position set by %1</source>
        <translation>Stellung gesetzt von %1</translation>
    </message>
    <message>
        <source>Position set</source>
        <translation>Stellung gesetzt</translation>
    </message>
    <message>
        <source>Board from %1</source>
        <translation>Brett von %1</translation>
    </message>
    <message>
        <source>Board put back</source>
        <translation>Brett zurückgesetzt</translation>
    </message>
    <message>
        <source>%1 crowned</source>
        <translation>%1 wird Dame</translation>
    </message>
    <message>
        <source>%1 uncrowned</source>
        <translation>%1 ist keine Dame mehr</translation>
    </message>
    <message>
        <source>%1: %2, %3 → %4</source>
        <translation>%1: %2, %3 → %4</translation>
    </message>
    <message>
        <source>%1, %2 → %3</source>
        <translation>%1, %2 → %3</translation>
    </message>
    <message>
        <source>Export the game</source>
        <translation>Spiel exportieren</translation>
    </message>
    <message>
        <source>The game could not be written to %1: %2</source>
        <translation>Das Spiel konnte nicht in %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>PDN files (*.pdn);;All files (*)</source>
        <translation>PDN-Dateien (*.pdn);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The file holds no game.</source>
        <translation>Die Datei enthält kein Spiel.</translation>
    </message>
    <message>
        <source>The file is larger than %1 KiB: too large for a game.</source>
        <translation>Die Datei ist größer als %1 KiB – zu groß für ein Spiel.</translation>
    </message>
    <message>
        <source>Line %1: a tag that is not of the form [Name &quot;value&quot;]: %2</source>
        <translation>Zeile %1: ein Tag, das nicht die Form [Name &quot;Wert&quot;] hat: %2</translation>
    </message>
    <message>
        <source>Line %1: a move names a square outside 1-32: %2</source>
        <translation>Zeile %1: ein Zug nennt ein Feld außerhalb von 1–32: %2</translation>
    </message>
    <message>
        <source>Line %1: this is no part of a game in PDN: %2</source>
        <translation>Zeile %1: das gehört nicht zu einem Spiel in PDN: %2</translation>
    </message>
    <message>
        <source>Line %1: a comment that begins with { never ends.</source>
        <translation>Zeile %1: ein Kommentar, der mit { beginnt, endet nirgends.</translation>
    </message>
    <message>
        <source>Line %1: a variation that begins with ( never ends.</source>
        <translation>Zeile %1: eine Variante, die mit ( beginnt, endet nirgends.</translation>
    </message>
    <message>
        <source>The game has more than %1 moves.</source>
        <translation>Das Spiel hat mehr als %1 Züge.</translation>
    </message>
    <message>
        <source>The file holds a game of another kind of draughts (GameType %1); Tessarin plays English draughts, GameType 21.</source>
        <translation>Die Datei enthält ein Spiel einer anderen Damevariante (GameType %1); Tessarin spielt englische Dame (Checkers), GameType 21.</translation>
    </message>
    <message>
        <source>The game&apos;s starting position (its FEN tag) cannot be read.</source>
        <translation>Die Ausgangsstellung des Spiels (sein FEN-Tag) ist nicht lesbar.</translation>
    </message>
    <message>
        <source>The position in the comment after %1 cannot be read.</source>
        <translation>Die Stellung im Kommentar nach %1 ist nicht lesbar.</translation>
    </message>
    <message>
        <source>%1 cannot be played: no piece stands on %2.</source>
        <translation>%1 lässt sich nicht ziehen: Auf %2 steht kein Stein.</translation>
    </message>
    <message>
        <source>%1 cannot be played: a square it goes to is taken.</source>
        <translation>%1 lässt sich nicht ziehen: Ein Zielfeld ist besetzt.</translation>
    </message>
    <message>
        <source>%1 cannot be played: it captures no piece.</source>
        <translation>%1 lässt sich nicht ziehen: Er schlägt keinen Stein.</translation>
    </message>
    <message>
        <source>Import a game</source>
        <translation>Spiel importieren</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>%1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Set this position on the board?</source>
        <translation>Diese Stellung aufs Brett bringen?</translation>
    </message>
    <message>
        <source>Black: %1. White: %2. Result: %3.</source>
        <translation>Schwarz: %1. Weiß: %2. Ergebnis: %3.</translation>
    </message>
    <message>
        <source>The file holds more games; this is the first.</source>
        <translation>Die Datei enthält weitere Spiele; dies ist das erste.</translation>
    </message>
    <message>
        <source>The position after the last of its %1 moves. In a room, every board of the room shows it too.</source>
        <translation>Die Stellung nach dem letzten seiner %1 Züge. In einem Raum zeigen sie auch alle anderen Bretter des Raums.</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>The online help page %1 could not be reached; this is the copy that came with Tessarin.</source>
        <translation>Die Online-Hilfe %1 ist nicht erreichbar; dies ist die mit Tessarin gelieferte Fassung.</translation>
    </message>
</context>
<context>
    <name>Invitation</name>
    <message>
        <source>Copy invitation</source>
        <translation>Einladung kopieren</translation>
    </message>
    <message>
        <source>New private room</source>
        <translation>Neuer privater Raum</translation>
    </message>
    <message>
        <source>Puts a link to this room on the clipboard, to paste to a friend.</source>
        <translation>Legt einen Link zu diesem Raum in die Zwischenablage, um ihn einem Freund zu schicken.</translation>
    </message>
    <message>
        <source>Leaves this room and enters a new one on the same network, with a name nobody will guess.</source>
        <translation>Verlässt diesen Raum und betritt einen neuen im selben Netz, mit einem Namen, den niemand errät.</translation>
    </message>
    <message>
        <source>Join me for a game of checkers in %1: %2</source>
        <translation>Spiel eine Partie Dame mit mir in %1: %2</translation>
    </message>
</context>
<context>
    <name>IrcChatControl</name>
    <message>
        <source>Log In to an Account...</source>
        <translation>Bei einem Konto anmelden …</translation>
    </message>
    <message>
        <source>Type a message; Enter sends it to the room</source>
        <translation>Nachricht eingeben; Eingabe schickt sie an den Raum</translation>
    </message>
    <message>
        <source>Participants; select one for the room tools</source>
        <translation>Teilnehmer; einen auswählen für die Raumwerkzeuge</translation>
    </message>
    <message>
        <source>Conversation</source>
        <translation>Unterhaltung</translation>
    </message>
    <message>
        <source>Message to the room</source>
        <translation>Nachricht an den Raum</translation>
    </message>
    <message>
        <source>Participants</source>
        <translation>Teilnehmer</translation>
    </message>
    <message>
        <source>Select a participant in the list first.</source>
        <translation>Wähle zuerst einen Teilnehmer in der Liste aus.</translation>
    </message>
    <message>
        <source>You will log in to %1, the account remembered for %2.</source>
        <translation>Du meldest dich bei %1 an, dem für %2 gespeicherten Konto.</translation>
    </message>
    <message>
        <source>%1 lets in only people logged in to an account.</source>
        <translation>%1 lässt nur Leute herein, die bei einem Konto angemeldet sind.</translation>
    </message>
    <message>
        <source>Type /login to give an account again, or enter without one.</source>
        <translation>Gib /login ein, um erneut ein Konto anzugeben, oder tritt ohne eines ein.</translation>
    </message>
    <message>
        <source>the server</source>
        <translation>den Server</translation>
    </message>
    <message>
        <source>The account %1 for %2 is remembered in the desktop&apos;s keyring.</source>
        <translation>Das Konto %1 für %2 ist im Schlüsselbund des Desktops gespeichert.</translation>
    </message>
    <message>
        <source>You will log in to %1 when you enter a room.</source>
        <translation>Du meldest dich bei %1 an, wenn du einen Raum betrittst.</translation>
    </message>
    <message>
        <source>You will log in to %1 the next time you enter a room.</source>
        <translation>Du meldest dich bei %1 an, wenn du das nächste Mal einen Raum betrittst.</translation>
    </message>
    <message>
        <source>Whispers to you are now refused.</source>
        <translation>Geflüster an dich wird jetzt abgelehnt.</translation>
    </message>
    <message>
        <source>Whispers to you are accepted again.</source>
        <translation>Geflüster an dich wird wieder angenommen.</translation>
    </message>
    <message>
        <source>Room Topic...</source>
        <translation>Thema des Raums …</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Verlauf leeren</translation>
    </message>
    <message>
        <source>Real Name</source>
        <translation>Echter Name</translation>
    </message>
    <message>
        <source>Stop Ignoring</source>
        <translation>Nicht mehr ignorieren</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Whisper...</source>
        <translation>Flüstern …</translation>
    </message>
    <message>
        <source>Room Topic</source>
        <translation>Thema des Raums</translation>
    </message>
    <message>
        <source>The room&apos;s topic:</source>
        <translation>Das Thema des Raums:</translation>
    </message>
    <message>
        <source>You will log in to the account %1 on %2.</source>
        <translation>Du meldest dich beim Konto %1 auf %2 an.</translation>
    </message>
    <message>
        <source>The account %1 is for %2 only: you will enter %3 without logging in.</source>
        <translation>Das Konto %1 gilt nur für %2: Du betrittst %3 ohne Anmeldung.</translation>
    </message>
</context>
<context>
    <name>IrcCommands</name>
    <message>
        <source>You are not in a room, so the topic was not set.</source>
        <translation>Du bist in keinem Raum, daher wurde das Thema nicht gesetzt.</translation>
    </message>
    <message>
        <source>The topic holds a line break or NUL character and was not set.</source>
        <translation>Das Thema enthält einen Zeilenumbruch oder ein NUL-Zeichen und wurde nicht gesetzt.</translation>
    </message>
    <message>
        <source>The topic is too long for the server and was not set.</source>
        <translation>Das Thema ist zu lang für den Server und wurde nicht gesetzt.</translation>
    </message>
    <message>
        <source>Only the modes of %1 can be changed here.</source>
        <translation>Hier lassen sich nur die Modi von %1 ändern.</translation>
    </message>
    <message>
        <source>Type /mode %1 followed by the modes, e.g. -C.</source>
        <translation>Gib /mode %1 und dahinter die Modi ein, z. B. -C.</translation>
    </message>
    <message>
        <source>You are not connected to a server, so the real name of %1 was not asked for.</source>
        <translation>Du bist mit keinem Server verbunden, daher wurde nicht nach dem echten Namen von %1 gefragt.</translation>
    </message>
    <message>
        <source>%1 is not a valid nickname.</source>
        <translation>%1 ist kein gültiger Nickname.</translation>
    </message>
    <message>
        <source>You are not in a room, so game data was not sent.</source>
        <translation>Du bist in keinem Raum, daher wurden keine Spieldaten gesendet.</translation>
    </message>
    <message>
        <source>Game data for a participant who is not in the room was not sent.</source>
        <translation>Spieldaten für einen Teilnehmer, der nicht im Raum ist, wurden nicht gesendet.</translation>
    </message>
    <message>
        <source>Game data that cannot be written for the server was not sent.</source>
        <translation>Spieldaten, die sich für den Server nicht schreiben lassen, wurden nicht gesendet.</translation>
    </message>
    <message>
        <source>Game data too long for one line to %1 was not sent.</source>
        <translation>Spieldaten, die für eine Zeile an %1 zu lang sind, wurden nicht gesendet.</translation>
    </message>
    <message>
        <source>You are not in a room, so the whisper was not sent.</source>
        <translation>Du bist in keinem Raum, daher wurde das Geflüster nicht gesendet.</translation>
    </message>
    <message>
        <source>You are not in a room, so the message was not sent.</source>
        <translation>Du bist in keinem Raum, daher wurde die Nachricht nicht gesendet.</translation>
    </message>
    <message>
        <source>The message holds a line break or NUL character and was not sent.</source>
        <translation>Die Nachricht enthält einen Zeilenumbruch oder ein NUL-Zeichen und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>An empty message was not sent.</source>
        <translation>Eine leere Nachricht wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The message holds the character U+0001, which marks client commands, and was not sent.</source>
        <translation>Die Nachricht enthält das Zeichen U+0001, das Client-Befehle kennzeichnet, und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>The message could not be cut into lines for the server and was not sent.</source>
        <translation>Die Nachricht ließ sich nicht in Zeilen für den Server aufteilen und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>Too many lines wait to leave, so the message was not sent.</source>
        <translation>Zu viele Zeilen warten auf den Versand, daher wurde die Nachricht nicht gesendet.</translation>
    </message>
    <message>
        <source>The real name of %1 is %2.</source>
        <translation>Der echte Name von %1 ist %2.</translation>
    </message>
    <message>
        <source>There is no one named %1 on the server.</source>
        <translation>Auf dem Server gibt es niemanden namens %1.</translation>
    </message>
    <message>
        <source>The server did not pass your message on to %1: %2</source>
        <translation>Der Server hat deine Nachricht nicht an %1 weitergegeben: %2</translation>
    </message>
    <message>
        <source>The server refused: only an operator of %1 may do that.</source>
        <translation>Der Server hat abgelehnt: Das darf nur ein Operator von %1.</translation>
    </message>
    <message>
        <source>The server said: %1</source>
        <translation>Der Server sagt: %1</translation>
    </message>
</context>
<context>
    <name>IrcEnd</name>
    <message>
        <source>You left %1.</source>
        <translation>Du hast %1 verlassen.</translation>
    </message>
    <message>
        <source>Entering the room was cancelled.</source>
        <translation>Das Betreten des Raums wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The alias holds a line break or NUL character.</source>
        <translation>Der Alias enthält einen Zeilenumbruch oder ein NUL-Zeichen.</translation>
    </message>
    <message>
        <source>The alias %1 is not a valid IRC nickname: use up to %2 letters, digits and _-[]\`^{|}, not starting with a digit or -.</source>
        <translation>Der Alias %1 ist kein gültiger IRC-Nickname: Erlaubt sind bis zu %2 Buchstaben, Ziffern und _-[]\`^{|}, aber nicht am Anfang eine Ziffer oder -.</translation>
    </message>
    <message>
        <source>The room password may not hold spaces, commas, line breaks or NUL characters.</source>
        <translation>Das Raumpasswort darf keine Leerzeichen, Kommas, Zeilenumbrüche oder NUL-Zeichen enthalten.</translation>
    </message>
    <message>
        <source>The room password is too long to send to the server.</source>
        <translation>Das Raumpasswort ist zu lang, um es an den Server zu senden.</translation>
    </message>
    <message>
        <source>The real name is too long to send to the server.</source>
        <translation>Der echte Name ist zu lang, um ihn an den Server zu senden.</translation>
    </message>
    <message>
        <source>The server %1 refused the connection on port %2.</source>
        <translation>Der Server %1 hat die Verbindung auf Port %2 abgelehnt.</translation>
    </message>
    <message>
        <source>The server name %1 could not be found.</source>
        <translation>Der Servername %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The connection to %1 was closed by the server.</source>
        <translation>Der Server hat die Verbindung zu %1 geschlossen.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection before the room was entered.</source>
        <translation>Der Server %1 hat die Verbindung geschlossen, bevor der Raum betreten war.</translation>
    </message>
    <message>
        <source>The connection to %1 timed out.</source>
        <translation>Die Verbindung zu %1 hat das Zeitlimit überschritten.</translation>
    </message>
    <message>
        <source>A secure connection to %1 could not be set up (%2).</source>
        <translation>Eine sichere Verbindung zu %1 ließ sich nicht aufbauen (%2).</translation>
    </message>
    <message>
        <source>The certificate of %1 could not be verified, so the connection was refused (%2).</source>
        <translation>Das Zertifikat von %1 ließ sich nicht prüfen, daher wurde die Verbindung abgelehnt (%2).</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>The connection to %1 failed (%2).</source>
        <translation>Die Verbindung zu %1 ist fehlgeschlagen (%2).</translation>
    </message>
    <message>
        <source>The server %1 did not answer in time.</source>
        <translation>Der Server %1 hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>The server %1 stopped answering, so the connection was given up.</source>
        <translation>Der Server %1 antwortet nicht mehr, daher wurde die Verbindung aufgegeben.</translation>
    </message>
    <message>
        <source>The server %1 has banned you, so the room is not tried again: %2</source>
        <translation>Der Server %1 hat dich gesperrt, daher wird der Raum nicht erneut versucht: %2</translation>
    </message>
    <message>
        <source>The server %1 closed the connection.</source>
        <translation>Der Server %1 hat die Verbindung geschlossen.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection: %2</source>
        <translation>Der Server %1 hat die Verbindung geschlossen: %2</translation>
    </message>
    <message>
        <source>The server does not accept %1 as a nickname.</source>
        <translation>Der Server akzeptiert %1 nicht als Nickname.</translation>
    </message>
    <message>
        <source>The nickname %1 and its alternatives are all taken on this server.</source>
        <translation>Der Nickname %1 und alle Alternativen sind auf diesem Server vergeben.</translation>
    </message>
    <message>
        <source>The server %1 wants a password, which this program cannot give.</source>
        <translation>Der Server %1 verlangt ein Passwort, das dieses Programm nicht angeben kann.</translation>
    </message>
    <message>
        <source>You are banned from the server %1.</source>
        <translation>Du bist auf dem Server %1 gesperrt.</translation>
    </message>
    <message>
        <source>Your password was not sent: the link to %1 is not encrypted. Enter through a secure port (//%1:+6697/...) to log in, or enter without an account.</source>
        <translation>Dein Passwort wurde nicht gesendet: Die Verbindung zu %1 ist nicht verschlüsselt. Tritt über einen sicheren Port ein (//%1:+6697/…), um dich anzumelden, oder tritt ohne Konto ein.</translation>
    </message>
    <message>
        <source>The server %1 offers no login to an account (SASL), so you could not log in. Enter without an account, or choose another server.</source>
        <translation>Der Server %1 bietet keine Anmeldung bei einem Konto (SASL), daher konntest du dich nicht anmelden. Tritt ohne Konto ein oder wähle einen anderen Server.</translation>
    </message>
    <message>
        <source>The server %1 refused the login to %2: the account name or the password is wrong.</source>
        <translation>Der Server %1 hat die Anmeldung bei %2 abgelehnt: Kontoname oder Passwort ist falsch.</translation>
    </message>
    <message>
        <source>The server %1 did not answer the login in time.</source>
        <translation>Der Server %1 hat auf die Anmeldung nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>Entering the room took too long, so the attempt was given up.</source>
        <translation>Das Betreten des Raums hat zu lange gedauert, daher wurde der Versuch aufgegeben.</translation>
    </message>
    <message>
        <source>The server has no rooms whose names start with %1.</source>
        <translation>Der Server hat keine Räume, deren Namen mit %1 beginnen.</translation>
    </message>
    <message>
        <source>The room %1 is full.</source>
        <translation>Der Raum %1 ist voll.</translation>
    </message>
    <message>
        <source>The room %1 is invite-only.</source>
        <translation>Der Raum %1 ist nur auf Einladung zugänglich.</translation>
    </message>
    <message>
        <source>You are banned from the room %1.</source>
        <translation>Du bist im Raum %1 gesperrt.</translation>
    </message>
    <message>
        <source>The room %1 needs a password, and the one given is missing or wrong.</source>
        <translation>Der Raum %1 braucht ein Passwort, und das angegebene fehlt oder ist falsch.</translation>
    </message>
    <message>
        <source>The room %1 lets in only people logged in to an account.</source>
        <translation>Der Raum %1 lässt nur Leute herein, die bei einem Konto angemeldet sind.</translation>
    </message>
    <message>
        <source>The server has no room called %1.</source>
        <translation>Der Server hat keinen Raum namens %1.</translation>
    </message>
    <message>
        <source>The server allows no more rooms for you, so %1 could not be entered.</source>
        <translation>Der Server erlaubt dir keine weiteren Räume, daher konnte %1 nicht betreten werden.</translation>
    </message>
    <message>
        <source>The server does not accept %1 as a room name.</source>
        <translation>Der Server akzeptiert %1 nicht als Raumnamen.</translation>
    </message>
    <message>
        <source>The server did not let you into %1: %2</source>
        <translation>Der Server hat dich nicht in %1 gelassen: %2</translation>
    </message>
    <message>
        <source>The %1 line needed to enter %2 could not be sent, so the attempt was given up.</source>
        <translation>Die %1-Zeile, die zum Betreten von %2 nötig ist, ließ sich nicht senden, daher wurde der Versuch aufgegeben.</translation>
    </message>
    <message>
        <source>%1 removed you from %2.</source>
        <translation>%1 hat dich aus %2 entfernt.</translation>
    </message>
    <message>
        <source>%1 removed you from %2 (%3).</source>
        <translation>%1 hat dich aus %2 entfernt (%3).</translation>
    </message>
    <message>
        <source>You were removed from %1.</source>
        <translation>Du wurdest aus %1 entfernt.</translation>
    </message>
    <message>
        <source>You were removed from %1 (%2).</source>
        <translation>Du wurdest aus %1 entfernt (%2).</translation>
    </message>
</context>
<context>
    <name>IrcEntry</name>
    <message>
        <source>You are logged in to the account %1.</source>
        <translation>Du bist beim Konto %1 angemeldet.</translation>
    </message>
    <message>
        <source>The server knows you as %1.</source>
        <translation>Der Server kennt dich als %1.</translation>
    </message>
    <message>
        <source>You are in %1 as %2.</source>
        <translation>Du bist in %1 als %2.</translation>
    </message>
</context>
<context>
    <name>IrcLink</name>
    <message>
        <source>A %1 line held a line break or NUL character and was not sent.</source>
        <translation>Eine %1-Zeile enthielt einen Zeilenumbruch oder ein NUL-Zeichen und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>A %1 line could not be written for the server and was not sent.</source>
        <translation>Eine %1-Zeile ließ sich für den Server nicht schreiben und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>A %1 line would pass the %2 bytes a server takes in one line and was not sent.</source>
        <translation>Eine %1-Zeile wäre länger als die %2 Bytes, die ein Server in einer Zeile annimmt, und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>Too many lines wait to leave, so a %1 line was not sent.</source>
        <translation>Zu viele Zeilen warten auf den Versand, daher wurde eine %1-Zeile nicht gesendet.</translation>
    </message>
</context>
<context>
    <name>IrcPaneText</name>
    <message>
        <source>* %1 %2 (private)</source>
        <translation>* %1 %2 (privat)</translation>
    </message>
    <message>
        <source>%1 joined</source>
        <translation>%1 ist gekommen</translation>
    </message>
    <message>
        <source>%1 left%2</source>
        <translation>%1 ist gegangen%2</translation>
    </message>
    <message>
        <source>%1 quit%2</source>
        <translation>%1 hat IRC verlassen%2</translation>
    </message>
    <message>
        <source>You are now known as %1</source>
        <translation>Du heißt jetzt %1</translation>
    </message>
    <message>
        <source>%1 is now known as %2</source>
        <translation>%1 heißt jetzt %2</translation>
    </message>
    <message>
        <source>No topic is set</source>
        <translation>Es ist kein Thema gesetzt</translation>
    </message>
    <message>
        <source>Topic: %1</source>
        <translation>Thema: %1</translation>
    </message>
    <message>
        <source>%1 set the topic: %2</source>
        <translation>%1 hat das Thema gesetzt: %2</translation>
    </message>
    <message>
        <source>%1 removed %2 from the room%3</source>
        <translation>%1 hat %2 aus dem Raum entfernt%3</translation>
    </message>
    <message>
        <source>%1 set mode %2</source>
        <translation>%1 setzt Modus %2</translation>
    </message>
</context>
<context>
    <name>IrcParticipantList</name>
    <message>
        <source>%1 (ignored)</source>
        <translation>%1 (ignoriert)</translation>
    </message>
    <message>
        <source>plays white</source>
        <translation>spielt Weiß</translation>
    </message>
    <message>
        <source>plays black</source>
        <translation>spielt Schwarz</translation>
    </message>
    <message>
        <source>watches</source>
        <translation>schaut zu</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>IrcReconnect</name>
    <message numerus="yes">
        <source>The last %n attempt(s) in a row to come back all failed, so no more are made. Enter the room again once the server is back.</source>
        <translation>
            <numerusform>Der letzte Versuch, zurückzukommen, ist gescheitert, daher folgt keiner mehr. Betritt den Raum erneut, sobald der Server wieder da ist.</numerusform>
            <numerusform>Die letzten %n Versuche in Folge, zurückzukommen, sind alle gescheitert, daher folgen keine weiteren. Betritt den Raum erneut, sobald der Server wieder da ist.</numerusform>
        </translation>
    </message>
    <message>
        <source>Link lost; trying again in %1 s.</source>
        <translation>Verbindung verloren; neuer Versuch in %1 s.</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) that had not left when the link was lost will not be sent.</source>
        <translation>
            <numerusform>%n Zeile, die beim Verbindungsverlust noch nicht gesendet war, wird nicht mehr gesendet.</numerusform>
            <numerusform>%n Zeilen, die beim Verbindungsverlust noch nicht gesendet waren, werden nicht mehr gesendet.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) that had not left when the link was lost were sent again.</source>
        <translation>
            <numerusform>%n Zeile, die beim Verbindungsverlust noch nicht gesendet war, wurde erneut gesendet.</numerusform>
            <numerusform>%n Zeilen, die beim Verbindungsverlust noch nicht gesendet waren, wurden erneut gesendet.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>IrcRoomGameData</name>
    <message>
        <source>Moves cannot pass: %1 blocks game data (mode %2). An operator of the room can allow them with /mode %1 %3; or choose another room.</source>
        <translation>Züge kommen nicht durch: %1 sperrt Spieldaten (Modus %2). Ein Operator des Raums kann sie mit /mode %1 %3 erlauben; oder wähle einen anderen Raum.</translation>
    </message>
    <message>
        <source>%1 blocked game data (mode %2), so no move could pass. As an operator of the room you lifted the block (mode %3).</source>
        <translation>%1 sperrte Spieldaten (Modus %2), daher kam kein Zug durch. Als Operator des Raums hast du die Sperre aufgehoben (Modus %3).</translation>
    </message>
    <message>
        <source>Moves can pass in %1 again.</source>
        <translation>In %1 kommen Züge wieder durch.</translation>
    </message>
    <message>
        <source>The server did not pass game data on: %1.</source>
        <translation>Der Server hat Spieldaten nicht weitergegeben: %1.</translation>
    </message>
</context>
<context>
    <name>IrcSendRefusal</name>
    <message>
        <source>%1 blocks game data (mode +C)</source>
        <translation>%1 sperrt Spieldaten (Modus +C)</translation>
    </message>
    <message>
        <source>%1 did not let it through</source>
        <translation>%1 hat die Nachricht nicht durchgelassen</translation>
    </message>
    <message>
        <source>%1 did not let it through (%2)</source>
        <translation>%1 hat die Nachricht nicht durchgelassen (%2)</translation>
    </message>
    <message>
        <source>%1 takes messages only from people logged in to an account</source>
        <translation>%1 nimmt Nachrichten nur von Leuten an, die bei einem Konto angemeldet sind</translation>
    </message>
    <message>
        <source>%1 takes private messages only from people they have accepted (caller-ID, mode +g)</source>
        <translation>%1 nimmt private Nachrichten nur von zugelassenen Leuten an (Caller-ID, Modus +g)</translation>
    </message>
    <message>
        <source>%1 refuses private messages</source>
        <translation>%1 lehnt private Nachrichten ab</translation>
    </message>
    <message>
        <source>%1 refuses private messages (%2)</source>
        <translation>%1 lehnt private Nachrichten ab (%2)</translation>
    </message>
    <message>
        <source>%1 is no longer on the server</source>
        <translation>%1 ist nicht mehr auf dem Server</translation>
    </message>
</context>
<context>
    <name>IrcSession</name>
    <message>
        <source>Leave the current room before entering another.</source>
        <translation>Verlasse den aktuellen Raum, bevor du einen anderen betrittst.</translation>
    </message>
    <message>
        <source>Port %1 is the port for secure links, so the link to %2 is made secure.</source>
        <translation>Port %1 ist der Port für sichere Verbindungen, daher wird die Verbindung zu %2 verschlüsselt.</translation>
    </message>
    <message>
        <source>Connecting to %1 on port %2%3...</source>
        <translation>Verbinde mit %1 auf Port %2%3 …</translation>
    </message>
    <message>
        <source> (secure)</source>
        <translation> (sicher)</translation>
    </message>
    <message>
        <source>You stopped trying to enter %1 again.</source>
        <translation>Du hast die Versuche aufgegeben, %1 erneut zu betreten.</translation>
    </message>
    <message>
        <source>The server compares nicknames by a rule this program does not know (%1); only the letters A to Z are taken as equal in either case.</source>
        <translation>Der Server vergleicht Nicknames nach einer Regel, die dieses Programm nicht kennt (%1); nur die Buchstaben A bis Z gelten in Groß- und Kleinschreibung als gleich.</translation>
    </message>
    <message>
        <source>You now ignore %1.</source>
        <translation>Du ignorierst jetzt %1.</translation>
    </message>
    <message>
        <source>You no longer ignore %1.</source>
        <translation>Du ignorierst %1 nicht mehr.</translation>
    </message>
    <message>
        <source>You enter %1 without logging in: the account %2 was given for no server.</source>
        <translation>Du betrittst %1 ohne Anmeldung: Das Konto %2 wurde für keinen Server angegeben.</translation>
    </message>
    <message>
        <source>You enter %1 without logging in: the account %2 is for %3 only.</source>
        <translation>Du betrittst %1 ohne Anmeldung: Das Konto %2 gilt nur für %3.</translation>
    </message>
</context>
<context>
    <name>IrcSlashCommand</name>
    <message>
        <source>You are not in a room.</source>
        <translation>Du bist in keinem Raum.</translation>
    </message>
    <message>
        <source>You are not in a room, so the message was not sent.</source>
        <translation>Du bist in keinem Raum, daher wurde die Nachricht nicht gesendet.</translation>
    </message>
    <message>
        <source>Type /me followed by what you do.</source>
        <translation>Gib /me ein und dahinter, was du tust.</translation>
    </message>
    <message>
        <source>Type /msg, a nickname and the text to whisper.</source>
        <translation>Gib /msg, einen Nickname und den zu flüsternden Text ein.</translation>
    </message>
    <message>
        <source>No account will be logged in to from the next entry on.</source>
        <translation>Ab dem nächsten Betreten wird bei keinem Konto mehr angemeldet.</translation>
    </message>
    <message>
        <source>Enter sends to the room. /me text: an action. /msg nick text: a whisper. /mode %1 %2: lets game data through, for an operator of the room. /login: log in to an account from the next entry on. //text: a message that starts with a slash.</source>
        <translation>Eingabe sendet an den Raum. /me Text: eine Aktion. /msg Nick Text: Flüstern. /mode %1 %2: lässt Spieldaten durch, für Operatoren des Raums. /login: ab dem nächsten Betreten bei einem Konto anmelden. //Text: eine Nachricht, die mit einem Schrägstrich beginnt.</translation>
    </message>
    <message>
        <source>Use the room buttons to enter or leave a room and to choose your alias.</source>
        <translation>Mit den Raum-Schaltflächen betrittst oder verlässt du einen Raum und wählst deinen Alias.</translation>
    </message>
    <message>
        <source>/%1 is not available here; type /help for what is.</source>
        <translation>/%1 gibt es hier nicht; /help zeigt, was es gibt.</translation>
    </message>
</context>
<context>
    <name>LastingGame</name>
    <message>
        <source>Saved game</source>
        <translation>Gespeichertes Spiel</translation>
    </message>
    <message>
        <source>Continue the saved game?</source>
        <translation>Das gespeicherte Spiel fortsetzen?</translation>
    </message>
    <message>
        <source>Nobody in %1 sent a board. The game this computer saved there on %2 can be set on the board and sent to everyone in the room.</source>
        <translation>Niemand in %1 hat ein Brett geschickt. Das Spiel, das dieser Computer dort am %2 gespeichert hat, kann aufs Brett gestellt und an alle im Raum geschickt werden.</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>&amp;Remember this account</source>
        <translation>Dieses Konto &amp;merken</translation>
    </message>
    <message>
        <source>&amp;Forget</source>
        <translation>&amp;Vergessen</translation>
    </message>
    <message>
        <source>Log In</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Log in to your account on %1. The password goes only over a secure link or to this computer, and is kept only until the program ends unless you ask for it to be remembered in the desktop&apos;s keyring.</source>
        <translation>Melde dich bei deinem Konto auf %1 an. Das Passwort geht nur über eine sichere Verbindung oder an diesen Rechner und wird nur bis zum Programmende behalten, es sei denn, du lässt es im Schlüsselbund des Desktops speichern.</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>&amp;Account:</source>
        <translation>&amp;Konto:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>Asking the desktop&apos;s keyring...</source>
        <translation>Frage den Schlüsselbund des Desktops …</translation>
    </message>
    <message>
        <source>The account for %1 is no longer remembered.</source>
        <translation>Das Konto für %1 ist nicht mehr gespeichert.</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Your turn to play?</source>
        <translation>Bist du am Zug?</translation>
    </message>
    <message>
        <source>Up to you!</source>
        <translation>Offen</translation>
    </message>
    <message>
        <source>Enter Room</source>
        <translation>Raum betreten</translation>
    </message>
    <message>
        <source>Cancel Entering</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Exit Room</source>
        <translation>Raum verlassen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Dead Black Checkers</source>
        <translation>Geschlagen: Schwarz</translation>
    </message>
    <message>
        <source>Dead White Checkers</source>
        <translation>Geschlagen: Weiß</translation>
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
        <source>New game</source>
        <translation>Neues Spiel</translation>
    </message>
    <message>
        <source>Game record...</source>
        <translation>Spielprotokoll …</translation>
    </message>
    <message>
        <source>Start a new game?</source>
        <translation>Ein neues Spiel beginnen?</translation>
    </message>
    <message>
        <source>All 24 pieces go back to their starting squares, on every board in the room.</source>
        <translation>Alle 24 Steine kehren auf ihre Ausgangsfelder zurück, auf jedem Brett im Raum.</translation>
    </message>
    <message>
        <source>All 24 pieces go back to their starting squares.</source>
        <translation>Alle 24 Steine kehren auf ihre Ausgangsfelder zurück.</translation>
    </message>
    <message>
        <source>No after your move, Yes after your opponent&apos;s move arrived.</source>
        <translation>Nein nach deinem Zug, Ja, sobald der Zug deines Gegenübers angekommen ist.</translation>
    </message>
    <message>
        <source>Top bar</source>
        <translation>Obere Leiste</translation>
    </message>
    <message>
        <source>Board picture</source>
        <translation>Spielbrett</translation>
    </message>
    <message>
        <source>Light square, %1</source>
        <translation>Helles Feld, %1</translation>
    </message>
    <message>
        <source>Chat pane</source>
        <translation>Chatbereich</translation>
    </message>
    <message>
        <source>The conversation of the room, its participants and a line to type in.</source>
        <translation>Die Unterhaltung im Raum, seine Teilnehmer und eine Eingabezeile.</translation>
    </message>
    <message>
        <source>Opens the join dialog to choose an alias and a chat room.</source>
        <translation>Öffnet den Beitrittsdialog, um Alias und Chatraum zu wählen.</translation>
    </message>
    <message>
        <source>Gives up entering the room.</source>
        <translation>Bricht das Betreten des Raums ab.</translation>
    </message>
    <message>
        <source>Leaves the room and disconnects.</source>
        <translation>Verlässt den Raum und trennt die Verbindung.</translation>
    </message>
    <message>
        <source>Opens the help page.</source>
        <translation>Öffnet die Hilfeseite.</translation>
    </message>
    <message>
        <source>Your opponent moved %1</source>
        <translation>Dein Gegenüber hat %1 gezogen</translation>
    </message>
    <message>
        <source>%1 moved %2</source>
        <translation>%1 hat %2 gezogen</translation>
    </message>
    <message>
        <source>Close Tessarin</source>
        <translation>Tessarin schließen</translation>
    </message>
    <message>
        <source>A game is under way. Close Tessarin?</source>
        <translation>Ein Spiel läuft. Tessarin schließen?</translation>
    </message>
    <message>
        <source>The board is saved: enter the same room again to continue the game.</source>
        <translation>Das Brett ist gespeichert: Betritt denselben Raum wieder, um das Spiel fortzusetzen.</translation>
    </message>
    <message>
        <source>The board with the dead-piece areas on its right. Ctrl+B takes the keyboard to the board; the context menu holds New game, Flip board, Ask to take back, the sound and Game record, and over a piece its crown.</source>
        <translation>Das Brett mit den Ablagen rechts daneben. Strg+B bringt die Tastatur aufs Brett; das Kontextmenü enthält Neues Spiel, Brett drehen, Zurücknahme erbitten, den Ton und Spielprotokoll, und über einem Stein seine Krone.</translation>
    </message>
</context>
<context>
    <name>MoveSound</name>
    <message>
        <source>Sound when the other player moves</source>
        <translation>Ton, wenn die andere Seite zieht</translation>
    </message>
</context>
<context>
    <name>PieceNames</name>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>white</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>off the board</source>
        <translation>neben dem Brett</translation>
    </message>
    <message>
        <source>row %1, column %2</source>
        <translation>Reihe %1, Spalte %2</translation>
    </message>
    <message>
        <source>dead-piece area, %1</source>
        <translation>Ablage, %1</translation>
    </message>
    <message>
        <source>king</source>
        <translation>Dame</translation>
    </message>
</context>
<context>
    <name>PlayerMarks</name>
    <message>
        <source>A member who does not play</source>
        <translation>Ein Mitglied, das nicht spielt</translation>
    </message>
    <message>
        <source>%1 moved a black piece</source>
        <translation>%1 hat einen schwarzen Stein gezogen</translation>
    </message>
    <message>
        <source>%1 moved a white piece</source>
        <translation>%1 hat einen weißen Stein gezogen</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Participant Real Name</source>
        <translation>Echter Name eines Teilnehmers</translation>
    </message>
    <message>
        <source>Get Real Name from</source>
        <translation>Echten Namen holen von</translation>
    </message>
    <message>
        <source>Selected member</source>
        <translation>Ausgewähltem Mitglied</translation>
    </message>
    <message>
        <source>This Alias</source>
        <translation>Diesem Alias</translation>
    </message>
    <message>
        <source>Get Real Name</source>
        <translation>Namen holen</translation>
    </message>
    <message>
        <source>Alias:</source>
        <translation>Alias:</translation>
    </message>
    <message>
        <source>Real Name:</source>
        <translation>Echter Name:</translation>
    </message>
    <message>
        <source>Ignore Participant</source>
        <translation>Teilnehmer ignorieren</translation>
    </message>
    <message>
        <source>Ignore or not the selected member.</source>
        <translation>Ausgewähltes Mitglied ignorieren oder nicht.</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Don&apos;t Ignore</source>
        <translation>Nicht ignorieren</translation>
    </message>
    <message>
        <source>No/Whisper</source>
        <translation>Nein/Flüstern</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Verlauf leeren</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Chat Room Topic</source>
        <translation>Thema des Chatraums</translation>
    </message>
    <message>
        <source>Set Topic</source>
        <translation>Thema setzen</translation>
    </message>
    <message>
        <source>Alias </source>
        <translation>Alias </translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Room Path</source>
        <translation>Raumpfad</translation>
    </message>
    <message>
        <source>Alias</source>
        <translation>Alias</translation>
    </message>
    <message>
        <source>Alias of the real name</source>
        <translation>Alias zum echten Namen</translation>
    </message>
    <message>
        <source>Real name</source>
        <translation>Echter Name</translation>
    </message>
    <message>
        <source>Chat room topic</source>
        <translation>Thema des Chatraums</translation>
    </message>
    <message>
        <source>Alias to look up</source>
        <translation>Nachzuschlagender Alias</translation>
    </message>
    <message>
        <source>Look up the participant selected in the chat pane&apos;s list.</source>
        <translation>Den in der Liste des Chatbereichs ausgewählten Teilnehmer nachschlagen.</translation>
    </message>
    <message>
        <source>Look up the alias typed in the box beside.</source>
        <translation>Den im Feld daneben eingegebenen Alias nachschlagen.</translation>
    </message>
    <message>
        <source>Asks for the real name of the chosen participant.</source>
        <translation>Fragt nach dem echten Namen des gewählten Teilnehmers.</translation>
    </message>
    <message>
        <source>Hides the lines and moves of the participant selected in the list.</source>
        <translation>Blendet Zeilen und Züge des in der Liste ausgewählten Teilnehmers aus.</translation>
    </message>
    <message>
        <source>Shows the selected participant&apos;s lines and moves again.</source>
        <translation>Zeigt Zeilen und Züge des ausgewählten Teilnehmers wieder an.</translation>
    </message>
    <message>
        <source>Refuses or accepts whispers; the caption names the next press.</source>
        <translation>Lehnt Geflüster ab oder nimmt es an; die Beschriftung nennt, was der nächste Druck tut.</translation>
    </message>
    <message>
        <source>Empties the conversation shown in the chat pane.</source>
        <translation>Leert die im Chatbereich gezeigte Unterhaltung.</translation>
    </message>
    <message>
        <source>Ends Tessarin at once.</source>
        <translation>Beendet Tessarin sofort.</translation>
    </message>
    <message>
        <source>The room&apos;s topic; Set Topic gives the room the topic typed here.</source>
        <translation>Das Thema des Raums; Thema setzen gibt dem Raum das hier eingegebene Thema.</translation>
    </message>
    <message>
        <source>Gives the room the topic typed in the topic box.</source>
        <translation>Gibt dem Raum das im Themenfeld eingegebene Thema.</translation>
    </message>
</context>
<context>
    <name>ReplayBoard</name>
    <message>
        <source>Replay board</source>
        <translation>Nachspielbrett</translation>
    </message>
    <message>
        <source>%1 crowned</source>
        <translation>%1 (Dame)</translation>
    </message>
    <message>
        <source>Black on %1; white on %2</source>
        <translation>Schwarz auf %1; Weiß auf %2</translation>
    </message>
</context>
<context>
    <name>RoomPath</name>
    <message>
        <source>No room path was given.</source>
        <translation>Es wurde kein Raumpfad angegeben.</translation>
    </message>
    <message>
        <source>The room path holds a line break or NUL character.</source>
        <translation>Der Raumpfad enthält einen Zeilenumbruch oder ein NUL-Zeichen.</translation>
    </message>
    <message>
        <source>A room path starts with // followed by the server, as in //irc.example.net/#room.</source>
        <translation>Ein Raumpfad beginnt mit // und dem Server, etwa //irc.example.net/#raum.</translation>
    </message>
    <message>
        <source>The server in the room path is not a valid host name or address.</source>
        <translation>Der Server im Raumpfad ist kein gültiger Hostname und keine gültige Adresse.</translation>
    </message>
    <message>
        <source>The port in the room path must be a number from 1 to 65535.</source>
        <translation>Der Port im Raumpfad muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>The room path names no room after the server, as in //irc.example.net/#room.</source>
        <translation>Der Raumpfad nennt nach dem Server keinen Raum, etwa //irc.example.net/#raum.</translation>
    </message>
    <message>
        <source>The room name must start with # (or &amp;, +, !) and hold no spaces, commas or colons.</source>
        <translation>Der Raumname muss mit # (oder &amp;, +, !) beginnen und darf keine Leerzeichen, Kommas oder Doppelpunkte enthalten.</translation>
    </message>
    <message>
        <source>The room name is too long: it may take up to %1 bytes, and each character beyond plain ASCII takes two to four of them.</source>
        <translation>Der Raumname ist zu lang: Er darf bis zu %1 Bytes belegen, und jedes Zeichen jenseits von einfachem ASCII braucht zwei bis vier davon.</translation>
    </message>
</context>
<context>
    <name>RoomTools</name>
    <message>
        <source>Deny Whispers</source>
        <translation>Flüstern sperren</translation>
    </message>
    <message>
        <source>Accept Whispers</source>
        <translation>Flüstern zulassen</translation>
    </message>
</context>
<context>
    <name>Table</name>
    <message>
        <source>Your move of %1 %2, made while the link was down, was taken back: the piece has moved since.</source>
        <translation>Dein Zug mit %1 %2, gemacht während die Verbindung unterbrochen war, wurde zurückgenommen: Der Stein ist inzwischen gezogen worden.</translation>
    </message>
    <message>
        <source>black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>white</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Your new game did not reach the room (%1), so the board went back.</source>
        <translation>Dein neues Spiel hat den Raum nicht erreicht (%1), daher wurde das Brett zurückgesetzt.</translation>
    </message>
    <message>
        <source>Your move did not reach the room (%1), so the piece went back.</source>
        <translation>Dein Zug hat den Raum nicht erreicht (%1), daher ist der Stein zurückgegangen.</translation>
    </message>
    <message>
        <source>The takeback did not reach the room (%1), so the board went back.</source>
        <translation>Die Zurücknahme hat den Raum nicht erreicht (%1), daher wurde das Brett zurückgesetzt.</translation>
    </message>
    <message>
        <source>Your crown did not reach the room (%1), so it was undone.</source>
        <translation>Deine Krone hat den Raum nicht erreicht (%1), daher wurde sie zurückgenommen.</translation>
    </message>
    <message>
        <source>The board has changed since the other player asked, so nothing was taken back.</source>
        <translation>Das Brett hat sich geändert, seit die andere Seite gefragt hat, daher wurde nichts zurückgenommen.</translation>
    </message>
</context>
<context>
    <name>TakebackPrompt</name>
    <message>
        <source>Ask to take back</source>
        <translation>Zurücknahme erbitten</translation>
    </message>
    <message>
        <source>Asks the other player to take back the last move</source>
        <translation>Bittet die andere Seite, den letzten Zug zurückzunehmen</translation>
    </message>
    <message>
        <source>The request to take back the last move is no longer open, so nothing was taken back.</source>
        <translation>Die Bitte, den letzten Zug zurückzunehmen, ist nicht mehr offen, daher wurde nichts zurückgenommen.</translation>
    </message>
    <message>
        <source>The other player</source>
        <translation>Die andere Seite</translation>
    </message>
    <message>
        <source>You asked %1 to take back the last move; the answer comes here.</source>
        <translation>Du hast %1 gebeten, den letzten Zug zurückzunehmen; die Antwort erscheint hier.</translation>
    </message>
    <message>
        <source>the other player</source>
        <translation>die andere Seite</translation>
    </message>
    <message>
        <source>Taking back a move needs the other player: enter a room first.</source>
        <translation>Für eine Zurücknahme braucht es die andere Seite: Betritt zuerst einen Raum.</translation>
    </message>
    <message>
        <source>Only the two players can take back a move, and you have moved none of your pieces in this game.</source>
        <translation>Nur die beiden Spielenden können einen Zug zurücknehmen, und du hast in diesem Spiel noch keinen deiner Steine gezogen.</translation>
    </message>
    <message>
        <source>Nobody else has played the other colour in this game, so there is nobody to ask.</source>
        <translation>Niemand sonst hat in diesem Spiel die andere Farbe gespielt, daher gibt es niemanden zu fragen.</translation>
    </message>
    <message>
        <source>There is no move to take back.</source>
        <translation>Es gibt keinen Zug zum Zurücknehmen.</translation>
    </message>
    <message>
        <source>Your request to take back the last move is still waiting for an answer.</source>
        <translation>Deine Bitte, den letzten Zug zurückzunehmen, wartet noch auf eine Antwort.</translation>
    </message>
    <message>
        <source>Take back</source>
        <translation>Zurücknehmen</translation>
    </message>
    <message>
        <source>%1 asks to take back the last move.</source>
        <translation>%1 bittet darum, den letzten Zug zurückzunehmen.</translation>
    </message>
    <message>
        <source>On Yes, your board and every board in the room go back to the board before that move.</source>
        <translation>Bei Ja gehen dein Brett und jedes Brett im Raum zurück auf das Brett vor diesem Zug.</translation>
    </message>
    <message>
        <source>You agreed: the last move is taken back, on every board.</source>
        <translation>Du hast zugestimmt: Der letzte Zug ist auf jedem Brett zurückgenommen.</translation>
    </message>
    <message>
        <source>You did not agree to take back the last move; %1 is told.</source>
        <translation>Du hast der Zurücknahme des letzten Zugs nicht zugestimmt; %1 erfährt es.</translation>
    </message>
    <message>
        <source>%1 did not answer your request to take back the last move, so nothing was taken back.</source>
        <translation>%1 hat auf deine Bitte, den letzten Zug zurückzunehmen, nicht geantwortet, daher wurde nichts zurückgenommen.</translation>
    </message>
    <message>
        <source>%1 agreed: the last move is taken back.</source>
        <translation>%1 hat zugestimmt: Der letzte Zug ist zurückgenommen.</translation>
    </message>
    <message>
        <source>%1 did not agree to take back the last move.</source>
        <translation>%1 hat der Zurücknahme des letzten Zugs nicht zugestimmt.</translation>
    </message>
    <message>
        <source>The board of %1 is not the one you asked about, so nothing was taken back.</source>
        <translation>Das Brett von %1 ist nicht das, nach dem du gefragt hast, daher wurde nichts zurückgenommen.</translation>
    </message>
</context>
<context>
    <name>TurnAlert</name>
    <message>
        <source>Your opponent moved %1</source>
        <translation>Dein Gegenüber hat %1 gezogen</translation>
    </message>
    <message>
        <source>%1 moved %2</source>
        <translation>%1 hat %2 gezogen</translation>
    </message>
</context>
</TS>

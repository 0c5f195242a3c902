-- An exam history as the first version of the program left it: no attempt mode, no time used, no correct lines.
-- Statements are separated by a semicolon at the end of a line. Times are milliseconds since 1970 (UTC).
CREATE TABLE exams (
 id INTEGER PRIMARY KEY AUTOINCREMENT,
 handed_in INTEGER NOT NULL,
 ticket TEXT NOT NULL,
 name TEXT NOT NULL,
 paper_set INTEGER NOT NULL,
 blank INTEGER, modi INTEGER, prog INTEGER, total INTEGER);
CREATE TABLE points (
 exam_id INTEGER NOT NULL REFERENCES exams(id) ON DELETE CASCADE,
 question INTEGER NOT NULL CHECK (question BETWEEN 1 AND 3),
 point INTEGER NOT NULL CHECK (point >= 0),
 marks INTEGER NOT NULL,
 earned INTEGER NOT NULL CHECK (earned IN (0, 1)),
 error TEXT NOT NULL,
 answer TEXT NOT NULL,
 PRIMARY KEY (exam_id, question, point));
INSERT INTO exams VALUES (1, 1772328600000, '2401000123', '张三', 4, 10, 30, 40, 80);
INSERT INTO exams VALUES (2, 1772416800000, '2401000123', '张三', 4, 20, 0, 40, 60);
INSERT INTO points VALUES (1, 1, 0, 10, 1, '', 'a=1;');
INSERT INTO points VALUES (1, 1, 1, 0, 0, '第2处填空错误', 'b=0;');
INSERT INTO points VALUES (1, 2, 0, 30, 1, '', 'x=0;');
INSERT INTO points VALUES (1, 3, 0, 40, 1, '', '');
INSERT INTO points VALUES (2, 1, 0, 10, 1, '', 'a=1;');
INSERT INTO points VALUES (2, 1, 1, 10, 1, '', 'b=2;');
INSERT INTO points VALUES (2, 2, 0, 0, 0, '修改错误', 'x=1;');
INSERT INTO points VALUES (2, 3, 0, 40, 1, '', '');
PRAGMA user_version = 1;

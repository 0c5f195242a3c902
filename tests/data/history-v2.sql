-- An exam history as the second version of the program left it: every graded hand-in an attempt of its own (the
-- same paper handed in twice is two rows), no paper of an exam.
-- Statements are separated by a semicolon at the end of a line. Times are milliseconds since 1970 (UTC).
CREATE TABLE exams (
 id INTEGER PRIMARY KEY AUTOINCREMENT,
 handed_in INTEGER NOT NULL,
 ticket TEXT NOT NULL,
 name TEXT NOT NULL,
 paper_set INTEGER NOT NULL,
 blank INTEGER, modi INTEGER, prog INTEGER, total INTEGER,
 mode TEXT NOT NULL DEFAULT 'exam' CHECK (mode IN ('exam', 'practice')),
 seconds_used INTEGER);
CREATE TABLE points (
 exam_id INTEGER NOT NULL REFERENCES exams(id) ON DELETE CASCADE,
 question INTEGER NOT NULL CHECK (question BETWEEN 1 AND 3),
 point INTEGER NOT NULL CHECK (point >= 0),
 marks INTEGER NOT NULL,
 earned INTEGER NOT NULL CHECK (earned IN (0, 1)),
 error TEXT NOT NULL,
 answer TEXT NOT NULL,
 key TEXT NOT NULL DEFAULT '',
 PRIMARY KEY (exam_id, question, point));
CREATE INDEX exams_in_order ON exams(handed_in, id);
CREATE TABLE point_summary (
 paper_set INTEGER NOT NULL,
 question INTEGER NOT NULL,
 point INTEGER NOT NULL,
 times_missed INTEGER NOT NULL DEFAULT 0,
 missed_at INTEGER, missed_exam INTEGER,
 error TEXT, answer TEXT, key TEXT,
 earned_at INTEGER, earned_exam INTEGER,
 PRIMARY KEY (paper_set, question, point)) WITHOUT ROWID;
INSERT INTO exams VALUES (1, 1772328600000, '2401000123', '张三', 4, 10, 30, 40, 80, 'exam', 1500);
INSERT INTO exams VALUES (2, 1772329200000, '2401000123', '张三', 4, 30, 30, 40, 100, 'exam', 2100);
INSERT INTO exams VALUES (3, 1772416800000, '2401000123', '张三', 6, NULL, 15, NULL, NULL, 'practice', 300);
INSERT INTO points VALUES (1, 1, 0, 10, 1, '', 'a=1;', 'a=1;');
INSERT INTO points VALUES (1, 1, 1, 0, 0, '第2处填空错误', 'b=0;', 'b=2;');
INSERT INTO points VALUES (2, 1, 0, 10, 1, '', 'a=1;', 'a=1;');
INSERT INTO points VALUES (2, 1, 1, 20, 1, '', 'b=2;', 'b=2;');
INSERT INTO points VALUES (3, 2, 0, 15, 1, '', 'x=0;', 'x=0;');
INSERT INTO point_summary VALUES (4, 1, 1, 1, 1772328600000, 1, '第2处填空错误', 'b=0;', 'b=2;', 1772329200000, 2);
INSERT INTO point_summary VALUES (4, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, 1772329200000, 2);
INSERT INTO point_summary VALUES (6, 2, 0, 0, NULL, NULL, NULL, NULL, NULL, 1772416800000, 3);
PRAGMA user_version = 2;

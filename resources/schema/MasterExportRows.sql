-- The rows of the translator package template: the one Project row and the one
-- Documentation row that an export fills in place. Styles and Website rows are appended by
-- the export from the project.
INSERT INTO Project (Project, Language, BaseLanguage, NextHelpID, NextPopupHelpID)
VALUES ('Translation Package', 'English', 1, 0, 0);
INSERT INTO Documentation DEFAULT VALUES;

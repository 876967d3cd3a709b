-- Return package template "MasterImport.mdb": built from the project and translation scripts,
-- then cut down to the language header and the eleven translated tables a translator sends
-- back, so that every column keeps the order and type of the translation tables.
DROP TABLE Project;
DROP TABLE Topics;
DROP TABLE Popups;
DROP TABLE Keys;
DROP TABLE KeysTopics;
DROP TABLE Links;
DROP TABLE Styles;
DROP TABLE Windows;
DROP TABLE Conditions;
DROP TABLE Variables;
DROP TABLE Strings;
DROP TABLE Tasks;
DROP TABLE Website;
DROP TABLE Documentation;
DROP TABLE PreCompile;
DROP TABLE Images;
DROP TABLE ProjectRegister;
DROP TABLE Multi;
DROP TABLE CheckProject;
DROP TABLE TranslatedPreCompile;
DROP TABLE TranslatedRevisions;
VACUUM;

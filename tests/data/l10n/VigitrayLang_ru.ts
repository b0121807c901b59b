<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A user's own program catalogue, put in the application directory by the tests. -->
<TS version="2.1" language="ru_RU">
<context>
    <name>VigitrayClass</name>
    <message>
        <source>Servers settings</source>
        <translation>Серверы (свой перевод)</translation>
    </message>
</context>
</TS>

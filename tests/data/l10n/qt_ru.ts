<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A user's own toolkit catalogue, put in the application directory by the tests. -->
<TS version="2.1" language="ru_RU">
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Да (свой перевод)</translation>
    </message>
</context>
</TS>
